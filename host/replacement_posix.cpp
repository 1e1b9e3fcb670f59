// Replacement files on POSIX: the data go to a file that has no name of its
// own until it is complete, then take the target's name in one step. Every
// call is made relative to a descriptor of the target's folder, so the
// folder a replacement began in is the one its file lands in. The folders
// on the way of a member are opened, and made when missing, one step at a
// time relative to the one before, never through a link.

#include "host/io_error.h"
#include "host/posix_file.h"
#include "host/temporary_name.h"
#include "host/temporary_registry.h"
#include "host/test_hooks.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace dromlet::host {
namespace {

using posix::fail;
using posix::failInFolder;
using posix::PosixFile;

std::atomic<bool> namedOnly{false};

// A folder held open for the *at() calls of the replacements made in it; it
// stays open as long as one of them needs it.
class OpenFolder {
public:
    OpenFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~OpenFolder() { ::close(fd_); }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return fd_; }
    // The path of `name` in the folder, as errors name it.
    std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

private:
    int fd_;
    std::string path_;
};

using FolderRef = std::shared_ptr<const OpenFolder>;

// O_PATH: a folder that may be searched but not read still takes files.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;

// How the data reach the target.
enum class Kind {
    Unnamed,  // an O_TMPFILE file, linked in on commit
    Named,    // a temporary file beside the target, renamed on commit
    Direct,   // the target itself: the null device
};

// Whether linkat() may name a file by its descriptor alone, which only a
// process allowed to search any folder may do; until it is refused once.
std::atomic<bool> linkByDescriptor{true};

// Gives the unnamed file `fd` the name `name` in `folder`; false when that
// name is taken.
bool nameUnnamed(int fd, const OpenFolder& at, const std::string& name)
{
    const int folder = at.fd();
    // By the descriptor where the process may: this spares the lookup of
    // the /proc path, a good part of the cost of a small member.
    if (linkByDescriptor) {
        if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno == EEXIST) return false;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) failInFolder(errno, at.pathOf(name));
        linkByDescriptor = false;
    }
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, link, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    failInFolder(errno, at.pathOf(name));
}

// Unnamed files are named through /proc/self/fd, which a chroot may lack.
bool unnamedFilesUsable()
{
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable && !namedOnly;
}

// Errors by which a kernel or file system without unnamed files refuses one.
bool unnamedFileRefused(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// Errors by which a folder refuses a new file of any name.
bool folderRefusesFiles(int err)
{
    return err == EACCES || err == EPERM;
}

// The permission bits and, where the process may set them, the owner and
// group of the file being replaced go to its replacement. The set-user and
// set-group bits are not carried over to data the file never held.
void keepOwnerAndMode(int fd, const struct stat& earlier, const std::string& shown)
{
    if (earlier.st_uid != ::geteuid() || earlier.st_gid != ::getegid()) {
        // Refused to all but root, and to an owner outside the group: the
        // replacement is then the process's own, as a new file would be.
        if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) {
        }
    }
    if (::fchmod(fd, earlier.st_mode & 0777) != 0) failInFolder(errno, shown);
}

// Throws unless the entry `st` found at `name` may be replaced: a link is
// (the link itself), and a regular file this user may write; nothing else.
void checkReplaceable(const OpenFolder& folder, const std::string& name, const struct stat& st)
{
    if (S_ISLNK(st.st_mode)) return;
    if (!S_ISREG(st.st_mode) || posix::readOnly(st)) throw IoError(kErrAccessDenied).concerning(folder.pathOf(name));
    // A file this user may not write is not replaced either, though its
    // folder would let a new file take its name.
    if (::faccessat(folder.fd(), name.c_str(), W_OK, AT_EACCESS) != 0 && (folderRefusesFiles(errno) || errno == EROFS))
        throw IoError(errno == EROFS ? kErrWriteProtect : kErrAccessDenied).concerning(folder.pathOf(name));
}

class PosixReplacement final : public Replacement {
public:
    // `checkOnCommit`: an earlier file of the name, if any, is looked at
    // only when an unnamed file fails to take the name. `registration`
    // holds a named temporary file `temp`.
    PosixReplacement(FolderRef folder, std::string name, std::unique_ptr<PosixFile> file, Kind kind,
                     std::string temp, detail::TemporaryRegistration registration, bool checkOnCommit = false)
        : folder_(std::move(folder)), name_(std::move(name)), file_(std::move(file)), kind_(kind),
          temp_(std::move(temp)), registration_(std::move(registration)), checkOnCommit_(checkOnCommit)
    {
    }
    ~PosixReplacement() override
    {
        if (committed_) return;
        file_.reset();
        if (kind_ == Kind::Named) ::unlinkat(folder_->fd(), temp_.c_str(), 0);
    }

    File& file() override { return *file_; }

    void commit() override
    {
        if (kind_ == Kind::Unnamed) {
            // The link refuses to replace a file that took the name since the
            // start; that one is replaced by a rename below, in one step.
            if (nameUnnamed(file_->descriptor(), *folder_, name_)) {
                committed_ = true;
                file_->close();
                return;
            }
            if (checkOnCommit_) takeOverEarlier();
            std::string temp;
            for (;;) {
                temp = detail::temporaryFileName();
                registration_ = detail::TemporaryRegistration(folder_->fd(), temp);
                if (nameUnnamed(file_->descriptor(), *folder_, temp)) break;
                registration_.release();
            }
            temp_ = temp;
            kind_ = Kind::Named;
        }
        file_->close();
        if (kind_ == Kind::Named && ::renameat(folder_->fd(), temp_.c_str(), folder_->fd(), name_.c_str()) != 0)
            failInFolder(errno, folder_->pathOf(name_));
        committed_ = true;
        registration_.release();
    }

private:
    // The name is taken: what holds it must be replaceable, and passes on
    // its mode and owner.
    void takeOverEarlier()
    {
        struct stat st {};
        if (::fstatat(folder_->fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return;
            failInFolder(errno, folder_->pathOf(name_));
        }
        checkReplaceable(*folder_, name_, st);
        if (S_ISREG(st.st_mode)) keepOwnerAndMode(file_->descriptor(), st, folder_->pathOf(name_));
    }

    FolderRef folder_;  // null for the null device
    std::string name_;
    std::unique_ptr<PosixFile> file_;
    Kind kind_;
    std::string temp_;
    detail::TemporaryRegistration registration_;
    bool checkOnCommit_;
    bool committed_ = false;
};

// The file that will hold the data until commit, or -1 with errno set. A
// named one is held in `registration` from before it is made.
int createTemporary(int folder, Kind& kind, std::string& temp, detail::TemporaryRegistration& registration)
{
    if (unnamedFilesUsable()) {
        const int fd = posix::openAtRetrying(folder, ".", O_TMPFILE | O_RDWR, 0666);
        if (fd >= 0 || !unnamedFileRefused(errno)) {
            kind = Kind::Unnamed;
            return fd;
        }
    }
    kind = Kind::Named;
    for (;;) {
        temp = detail::temporaryFileName();
        registration = detail::TemporaryRegistration(folder, temp);
        const int fd = posix::openAtRetrying(folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd >= 0) return fd;
        const int err = errno;
        registration.release();
        if (err != EEXIST) {
            errno = err;
            return fd;
        }
    }
}

// `checkOnCommit`: where an unnamed file can be had, the name is not looked
// at before commit, which spares a call for every new file.
std::unique_ptr<Replacement> replaceIn(FolderRef folder, const std::string& name, bool checkOnCommit)
{
    const int dir = folder->fd();
    if (checkOnCommit && unnamedFilesUsable()) {
        const int fd = posix::openAtRetrying(dir, ".", O_TMPFILE | O_RDWR, 0666);
        if (fd >= 0)
            return std::make_unique<PosixReplacement>(std::move(folder), name, std::make_unique<PosixFile>(fd, name),
                                                      Kind::Unnamed, "", detail::TemporaryRegistration(), true);
    }
    // The name itself is looked at, not what a link of that name leads to:
    // such a link is replaced.
    struct stat st {};
    std::optional<struct stat> earlier;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        checkReplaceable(*folder, name, st);
        if (!S_ISLNK(st.st_mode)) earlier = st;
    } else if (errno != ENOENT) {
        failInFolder(errno, folder->pathOf(name));
    }

    Kind kind = Kind::Unnamed;
    std::string temp;
    // No temporary file beside the target (a folder this user may not
    // write, an immutable one): refused, never written in place, so the
    // earlier file stays whole whatever happens to this run.
    detail::TemporaryRegistration registration;
    const int fd = createTemporary(dir, kind, temp, registration);
    if (fd < 0) failInFolder(errno, folder->pathOf(name));
    auto file = std::make_unique<PosixFile>(fd, name);
    if (earlier) {
        try {
            keepOwnerAndMode(fd, *earlier, folder->pathOf(name));
        } catch (...) {
            file.reset();
            if (kind == Kind::Named) ::unlinkat(dir, temp.c_str(), 0);
            throw;
        }
    }
    return std::make_unique<PosixReplacement>(std::move(folder), name, std::move(file), kind, std::move(temp),
                                              std::move(registration));
}

// `path` is relative to `at`; `shown` is how errors name the folder.
FolderRef openFolderAt(int at, const std::string& path, int extraFlags, std::string shown)
{
    const int fd = posix::openAtRetrying(at, path.c_str(), kFolderFlags | extraFlags);
    if (fd < 0) return nullptr;
    return std::make_shared<const OpenFolder>(fd, std::move(shown));
}

// A folder missing, or a file where a folder should be, is a missing step.
[[noreturn]] void failOpeningFolder(int err, const std::string& shown)
{
    if (err == ENOTDIR) throw IoError(kErrPathNotFound).concerning(shown);
    failInFolder(err, shown);
}

bool isNullDevice(const struct stat& st)
{
    static const dev_t nullDevice = [] {
        struct stat null {};
        return ::stat("/dev/null", &null) == 0 ? null.st_rdev : dev_t(-1);
    }();
    return S_ISCHR(st.st_mode) && st.st_rdev == nullDevice;
}

// The folder `step` inside `at`, made when it is missing, never a link
// (one there is refused with "File access denied"), whatever is made or
// renamed in between: the folder is made by mkdirat(), which makes nothing
// through a link, and then opened as an existing one (so is one that another
// thread made first). Something else of that name throws kErrNotAFolder
// naming `member`. `shown` names the step. Without `make`, a missing step is
// not made: nothing is returned for it.
FolderRef openOrMakeStep(const OpenFolder& at, const std::string& step, const std::string& shown,
                         const std::string& member, bool make)
{
    // A step made and taken away again between the two calls, over and over,
    // is given up on as missing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (FolderRef next = openFolderAt(at.fd(), step, O_NOFOLLOW, shown)) return next;
        const int err = errno;
        if (err == ENOENT) {
            if (!make) return nullptr;
            // As mkdir(1) makes it: the umask takes its bits away.
            if (::mkdirat(at.fd(), step.c_str(), 0777) != 0 && errno != EEXIST) failInFolder(errno, shown);
            continue;
        }
        struct stat st {};
        if (::fstatat(at.fd(), step.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode)) throw IoError(kErrAccessDenied).concerning(shown);
            if (!S_ISDIR(st.st_mode)) throw IoError(kErrNotAFolder).concerning(member);
        }
        failOpeningFolder(err, shown);
    }
    throw IoError(kErrPathNotFound).concerning(shown);
}

class PosixFolder final : public Folder {
public:
    explicit PosixFolder(FolderRef top) : top_(std::move(top)) {}

    std::unique_ptr<Replacement> createReplacement(const std::string& name) override
    {
        return replace(name, true);
    }

    std::unique_ptr<Replacement> createReplacementInExistingFolders(const std::string& name) override
    {
        return replace(name, false);
    }

private:
    // Without `makeFolders`, nothing for a name with a missing folder.
    std::unique_ptr<Replacement> replace(const std::string& name, bool makeFolders)
    {
        std::vector<std::string> steps(1);
        for (const char c : name) {
            if (c == '\\' || c == '/')
                steps.emplace_back();
            else
                steps.back() += c;
        }
        // The member as errors name it: the steps that lead somewhere,
        // joined by the host's separator.
        std::string member;
        if (steps.size() > 1) {
            std::string walked;
            for (const std::string& step : steps) {
                if (step.empty() || step == ".") continue;
                if (!walked.empty()) walked += '/';
                walked += step;
            }
            member = top_->pathOf(walked);
        }
        FolderRef at = top_;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            const std::string& step = steps[i];
            if (step.empty() || step == ".") continue;
            const std::string shown = at->pathOf(step);
            if (step == "..") throw IoError(kErrPathNotFound).concerning(shown);
            at = openOrMakeStep(*at, step, shown, member, makeFolders);
            if (!at) return nullptr;
        }
        const std::string& last = steps.back();
        if (last.empty() || last == "..") throw IoError(kErrPathNotFound).concerning(at->pathOf(last));
        return replaceIn(std::move(at), last, true);
    }

    FolderRef top_;
};

} // namespace

std::unique_ptr<Replacement> createReplacement(const std::string& target)
{
    std::string native = target;
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0 && isNullDevice(st)) {
        const int fd = posix::openRetrying(native, O_WRONLY);
        if (fd < 0) fail(errno, native);
        return std::make_unique<PosixReplacement>(nullptr, native, std::make_unique<PosixFile>(fd, native),
                                                  Kind::Direct, "", detail::TemporaryRegistration());
    }
    // A link at the target is followed: the file it leads to is replaced in
    // its own folder, and the link stays.
    if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(native.c_str(), nullptr)) {
            native = real;
            std::free(real);
        }
    }
    const auto slash = native.find_last_of('/');
    const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    if (name.empty()) throw IoError(kErrPathNotFound).concerning(native);
    const std::string parent = posix::parentOf(native);
    const FolderRef folder = openFolderAt(AT_FDCWD, parent, 0, parent);
    if (!folder) failOpeningFolder(errno, native);
    return replaceIn(folder, name, false);
}

std::unique_ptr<Folder> openFolder(const std::string& path)
{
    FolderRef folder = openFolderAt(AT_FDCWD, path, 0, path);
    if (!folder) failOpeningFolder(errno, path);
    return std::make_unique<PosixFolder>(std::move(folder));
}

std::unique_ptr<Folder> openOrMakeFolder(const std::string& path)
{
    if (FolderRef folder = openFolderAt(AT_FDCWD, path, 0, path)) return std::make_unique<PosixFolder>(std::move(folder));
    if (errno != ENOENT) failOpeningFolder(errno, path);
    // As "mkdir -p": each missing folder on the way is made, from the top
    // down; one that is there already (a link to a folder too) is gone
    // through. A file in the way leaves the next step missing, and the
    // folder is named for it.
    for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
        if (path[end - 1] == '/') continue;
        const std::string step = path.substr(0, end);
        if (::mkdir(step.c_str(), 0777) != 0 && errno != EEXIST) failOpeningFolder(errno, path);
    }
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) failOpeningFolder(errno, path);
    return openFolder(path);
}

void setNamedTemporariesOnly(bool named)
{
    namedOnly = named;
}

} // namespace dromlet::host
