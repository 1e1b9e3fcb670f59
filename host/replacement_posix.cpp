// Replacement files on POSIX: the data go to a file that has no name of its
// own until it is complete, then take the target's name in one step. Every
// call is made relative to a descriptor of the target's folder, so the
// folder a replacement began in is the one its file lands in. The folders
// on the way of a member are opened, and made when missing, one step at a
// time relative to the one before, never through a link.

#include "host/io_error.h"
#include "host/member_steps.h"
#include "host/posix_file.h"
#include "host/temporary_name.h"
#include "host/temporary_registry.h"
#include "host/test_hooks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_set>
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
    const std::string& shown() const { return path_; }

private:
    int fd_;
    std::string path_;
};

using FolderRef = std::shared_ptr<const OpenFolder>;

// O_PATH: a folder that may be searched but not read still takes files.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;

// Flushes the names in the folder `folder` (an O_PATH descriptor), which
// errors name `shown`, to the disk. A folder this user may write but not
// read cannot be opened to be flushed: its whole file system is, through a
// file made there for the purpose.
void flushFolder(int folder, const std::string& shown)
{
    if (detail::flushFails(shown)) failInFolder(EIO, shown);
    const int fd = posix::openAtRetrying(folder, ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        if (errno != EACCES && errno != EPERM) failInFolder(errno, shown);
        const int any = posix::openAtRetrying(folder, ".", O_TMPFILE | O_WRONLY, 0600);
        if (any < 0) {
            ::sync();
            return;
        }
        const int done = ::syncfs(any);
        const int err = errno;
        ::close(any);
        if (done != 0) failInFolder(err, shown);
        return;
    }
    int done = 0;
    while ((done = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    const int err = errno;
    ::close(fd);
    // EINVAL: a file system that keeps no names on a disk.
    if (done != 0 && err != EINVAL) failInFolder(err, shown);
}

// The folders below a Folder's top that names were given in, or folders
// made in, since it last flushed them: each is flushed once, however many
// names it got. Any thread may note one.
class NameJournal {
public:
    explicit NameJournal(FolderRef top) : top_(std::move(top)) {}

    // `relative`: the folder's steps below the top, joined by "/"; empty for
    // the top itself.
    void note(const std::string& relative)
    {
        const std::lock_guard lock(mutex_);
        if (relative == last_ && !folders_.empty()) return;
        folders_.insert(relative);
        last_ = relative;
    }

    // The first replacement made in `folder` (as errors name it).
    bool firstIn(const std::string& folder) { return swept_.first(folder); }

    // A folder outside the top (above it) got a name: the top, or a folder
    // on the way to it, made when it was missing.
    void noteOutside(std::string path)
    {
        const std::lock_guard lock(mutex_);
        outside_.push_back(std::move(path));
    }

    void flush()
    {
        std::unordered_set<std::string> folders;
        std::vector<std::string> outside;
        {
            const std::lock_guard lock(mutex_);
            folders.swap(folders_);
            outside.swap(outside_);
            last_.clear();
        }
        if (!durableWrites()) return;
        for (const std::string& relative : folders) {
            // Each step again without following a link; one removed
            // meanwhile holds nothing to flush.
            FolderRef at = top_;
            bool found = true;
            for (std::size_t begin = 0; found && begin < relative.size();) {
                const std::size_t end = std::min(relative.find('/', begin), relative.size());
                const std::string step = relative.substr(begin, end - begin);
                const int fd = posix::openAtRetrying(at->fd(), step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
                found = fd >= 0;
                if (found) at = std::make_shared<const OpenFolder>(fd, at->pathOf(step));
                begin = end + 1;
            }
            if (found) flushFolder(at->fd(), at->shown());
        }
        for (const std::string& path : outside) {
            const int fd = posix::openRetrying(path, O_PATH | O_DIRECTORY);
            if (fd < 0) continue;
            const OpenFolder folder(fd, path);
            flushFolder(folder.fd(), path);
        }
    }

private:
    FolderRef top_;
    std::mutex mutex_;
    std::unordered_set<std::string> folders_;
    std::string last_;
    std::vector<std::string> outside_;
    detail::SweptFolders swept_;
};

using Journal = std::shared_ptr<NameJournal>;

// Our temporary files left behind by a process that was killed (the files
// of those that were not killed are gone with them) are removed from a
// folder when a replacement is made in it: by a Folder, the first time it
// makes one there; by a target's path, every time. A file is
// ours by its name, its owner and by no process holding the lock that its
// writer takes from the moment it has the name (or, for a file only named
// after it was made, from before); one made in the last seconds is left,
// since its writer may not have taken the lock yet. Nothing else is ever
// removed, nor looked at beyond its name.
constexpr std::time_t kSecondsBeforeUnlocked = 5;

void removeStaleTemporaries(const OpenFolder& folder)
{
    const int fd = posix::openAtRetrying(folder.fd(), ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
        if (detail::isTemporaryFileName(entry->d_name)) names.emplace_back(entry->d_name);
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : names) {
        const int file = posix::openAtRetrying(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (file < 0) continue;
        struct stat st {};
        struct stat named {};
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
            st.st_mtime + kSecondsBeforeUnlocked < now && ::flock(file, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(fd, name.c_str(), 0);
        ::close(file);
    }
    ::closedir(listing);
}

// Taken by the writer of a named temporary file for as long as it lives (see
// removeStaleTemporaries). A file system without locks goes without.
void lockWhileWritten(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    }
}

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
    // holds a named temporary file `temp`. With `journal`, the name given is
    // noted there as in `relative` (its folder's steps below the journal's
    // top) and flushed with the others; without, the folder is flushed on
    // commit.
    PosixReplacement(FolderRef folder, std::string name, std::unique_ptr<PosixFile> file, Kind kind,
                     std::string temp, detail::TemporaryRegistration registration, bool checkOnCommit = false,
                     Journal journal = nullptr, std::string relative = {})
        : folder_(std::move(folder)), name_(std::move(name)), file_(std::move(file)), kind_(kind),
          temp_(std::move(temp)), registration_(std::move(registration)), checkOnCommit_(checkOnCommit),
          journal_(std::move(journal)), relative_(std::move(relative))
    {
    }
    ~PosixReplacement() override
    {
        if (committed_) return;
        file_.reset();
        if (kind_ == Kind::Named) ::unlinkat(folder_->fd(), temp_.c_str(), 0);
    }

    File& file() override { return *file_; }

    void flush() override
    {
        if (kind_ == Kind::Direct || !durableWrites() || !file_->unflushed()) return;
        posix::flushData(file_->descriptor(), folder_->pathOf(name_));
        file_->flushed();
    }

    bool flushed() const override { return !needsFlush(); }
    bool needsFlush() const { return kind_ != Kind::Direct && durableWrites() && file_->unflushed(); }
    PosixFile& posixFile() { return *file_; }
    const std::string& shown() const { return file_->path(); }

    void commit() override
    {
        if (kind_ == Kind::Direct) {
            file_->close();
            committed_ = true;
            return;
        }
        flush();
        if (kind_ == Kind::Unnamed) {
            // The link refuses to replace a file that took the name since the
            // start; that one is replaced by a rename below, in one step.
            if (nameUnnamed(file_->descriptor(), *folder_, name_)) {
                committed_ = true;
                file_->close();
                flushName();
                return;
            }
            if (checkOnCommit_) takeOverEarlier();
            // Locked before it has a name, so that no other process ever
            // takes it for one left behind.
            lockWhileWritten(file_->descriptor());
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
        if (::renameat(folder_->fd(), temp_.c_str(), folder_->fd(), name_.c_str()) != 0)
            failInFolder(errno, folder_->pathOf(name_));
        committed_ = true;
        registration_.release();
        flushName();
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
    // The new name goes to the disk: at once, or with the journal's.
    void flushName()
    {
        if (journal_)
            journal_->note(relative_);
        else if (durableWrites())
            flushFolder(folder_->fd(), folder_->shown());
    }

    detail::TemporaryRegistration registration_;
    bool checkOnCommit_;
    Journal journal_;
    std::string relative_;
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
        if (fd >= 0) {
            lockWhileWritten(fd);
            return fd;
        }
        const int err = errno;
        registration.release();
        if (err != EEXIST) {
            errno = err;
            return fd;
        }
    }
}

// `checkOnCommit`: where an unnamed file can be had, the name is not looked
// at before commit, which spares a call for every new file. `journal` and
// `relative` as for PosixReplacement.
std::unique_ptr<Replacement> replaceIn(FolderRef folder, const std::string& name, bool checkOnCommit,
                                       Journal journal = nullptr, std::string relative = {})
{
    if (!journal || journal->firstIn(folder->shown())) removeStaleTemporaries(*folder);
    const int dir = folder->fd();
    if (checkOnCommit && unnamedFilesUsable()) {
        const int fd = posix::openAtRetrying(dir, ".", O_TMPFILE | O_RDWR, 0666);
        if (fd >= 0) {
            std::string shown = folder->pathOf(name);
            return std::make_unique<PosixReplacement>(std::move(folder), name,
                                                      std::make_unique<PosixFile>(fd, std::move(shown)),
                                                      Kind::Unnamed, "", detail::TemporaryRegistration(), true,
                                                      std::move(journal), std::move(relative));
        }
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
    auto file = std::make_unique<PosixFile>(fd, folder->pathOf(name));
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
                                              std::move(registration), false, std::move(journal),
                                              std::move(relative));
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
                         const std::string& member, bool make, bool& made)
{
    // A step made and taken away again between the two calls, over and over,
    // is given up on as missing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (FolderRef next = openFolderAt(at.fd(), step, O_NOFOLLOW, shown)) return next;
        const int err = errno;
        if (err == ENOENT) {
            if (!make) return nullptr;
            // As mkdir(1) makes it: the umask takes its bits away.
            if (::mkdirat(at.fd(), step.c_str(), 0777) != 0) {
                if (errno != EEXIST) failInFolder(errno, shown);
            } else {
                made = true;
            }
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
    // `madeOutside`: the folders above `top` that got a name in making it.
    PosixFolder(FolderRef top, std::vector<std::string> madeOutside = {})
        : top_(top), journal_(std::make_shared<NameJournal>(std::move(top)))
    {
        for (std::string& path : madeOutside) journal_->noteOutside(std::move(path));
    }

    std::unique_ptr<Replacement> createReplacement(const std::string& name) override
    {
        return replace(name, true);
    }

    std::unique_ptr<Replacement> createReplacementInExistingFolders(const std::string& name) override
    {
        return replace(name, false);
    }

    void flushNames() override { journal_->flush(); }

private:
    // Without `makeFolders`, nothing for a name with a missing folder.
    std::unique_ptr<Replacement> replace(const std::string& name, bool makeFolders)
    {
        const std::vector<std::string> steps = detail::memberSteps(std::string_view(name));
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
        // The steps taken, as the journal knows the folder.
        std::string relative;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            const std::string& step = steps[i];
            if (step.empty() || step == ".") continue;
            const std::string shown = at->pathOf(step);
            if (step == "..") throw IoError(kErrPathNotFound).concerning(shown);
            bool made = false;
            FolderRef next = openOrMakeStep(*at, step, shown, member, makeFolders, made);
            if (made) journal_->note(relative);
            if (!next) return nullptr;
            at = std::move(next);
            if (!relative.empty()) relative += '/';
            relative += step;
        }
        const std::string& last = steps.back();
        if (last.empty() || last == "..") throw IoError(kErrPathNotFound).concerning(at->pathOf(last));
        return replaceIn(std::move(at), last, true, journal_, std::move(relative));
    }

    FolderRef top_;
    Journal journal_;
};

// Flushes the data of `files` together, as flushTogether() says.
void flushInCommon(std::span<Replacement* const> files)
{
    if (!durableWrites()) return;
    // By file system: one syncfs() each.
    std::map<dev_t, std::vector<PosixReplacement*>> byDevice;
    for (Replacement* file : files) {
        auto* own = dynamic_cast<PosixReplacement*>(file);
        if (own == nullptr || !own->needsFlush()) continue;
        struct stat st {};
        if (::fstat(own->posixFile().descriptor(), &st) != 0) continue;
        byDevice[st.st_dev].push_back(own);
    }
    for (auto& [device, group] : byDevice) {
        // One alone is flushed by itself, on its commit.
        if (group.size() < 2) continue;
        bool fails = false;
        for (PosixReplacement* file : group) fails = fails || detail::flushFails(file->shown());
        if (fails) continue;
        // Since Linux 5.8 it reports the errors of writing back any file of
        // the file system since the first of these was made.
        if (::syncfs(group.front()->posixFile().descriptor()) != 0) continue;
        for (PosixReplacement* file : group) file->posixFile().flushed();
    }
}

// Whether a link `link` in the folder `folder` may be followed, by the rule
// of Linux's fs.protected_symlinks, kept whatever the system's setting: in a
// sticky folder that everyone may write, where anyone could have put it, a
// link is followed only when it is this user's own or the folder's owner's.
bool mayFollow(const struct stat& folder, const struct stat& link)
{
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The most links followed in a row, as the kernel allows.
constexpr int kMostLinksFollowed = 40;

} // namespace

std::unique_ptr<Replacement> createReplacement(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && isNullDevice(st)) {
        const int fd = posix::openRetrying(target, O_WRONLY);
        if (fd < 0) fail(errno, target);
        return std::make_unique<PosixReplacement>(nullptr, target, std::make_unique<PosixFile>(fd, target),
                                                  Kind::Direct, "", detail::TemporaryRegistration());
    }
    const auto slash = target.find_last_of('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) throw IoError(kErrPathNotFound).concerning(target);
    const std::string parent = posix::parentOf(target);
    FolderRef folder = openFolderAt(AT_FDCWD, parent, 0, parent);
    if (!folder) failOpeningFolder(errno, target);
    // A link at the target is followed as the kernel follows it for an open
    // by this user, one link at a time from the folder it lies in (held
    // open, as every folder on the way is opened by the kernel): the file it
    // leads to is replaced in its own folder, and the link stays. A link
    // that mayFollow() refuses, one that someone else may have planted, is
    // neither followed nor replaced.
    for (int followed = 0;; ++followed) {
        if (::fstatat(folder->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) break;
        struct stat holder {};
        if (::fstat(folder->fd(), &holder) != 0) failInFolder(errno, folder->pathOf(name));
        if (followed == kMostLinksFollowed) throw IoError(kErrPathNotFound).concerning(target);
        if (!mayFollow(holder, st)) throw IoError(kErrAccessDenied).concerning(target);
        std::vector<char> text(std::max<std::size_t>(static_cast<std::size_t>(st.st_size) + 2, PATH_MAX));
        const ssize_t length = ::readlinkat(folder->fd(), name.c_str(), text.data(), text.size());
        // Changed since it was looked at: looked at again.
        if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
            if (length < 0 && errno != EINVAL && errno != ENOENT) failInFolder(errno, folder->pathOf(name));
            continue;
        }
        const std::string leadsTo(text.data(), static_cast<std::size_t>(length));
        const auto last = leadsTo.find_last_of('/');
        name = last == std::string::npos ? leadsTo : leadsTo.substr(last + 1);
        // A link to a folder: the folder is not a file to replace.
        if (name.empty() || name == "." || name == "..") throw IoError(kErrAccessDenied).concerning(target);
        if (last != std::string::npos) {
            const std::string step = last == 0 ? "/" : leadsTo.substr(0, last);
            const std::string shown = step.front() == '/' ? step : folder->pathOf(step);
            FolderRef next = openFolderAt(folder->fd(), step, 0, shown);
            if (!next) failOpeningFolder(errno, shown + "/" + name);
            folder = std::move(next);
        }
    }
    return replaceIn(std::move(folder), name, false);
}

namespace {

// The folder `path` as the kernel opens it for this user, with the rule of
// mayFollow() kept for a link at its last step whatever the system's
// setting: a folder written into is never reached through a link someone
// else planted in a sticky folder that everyone may write (a folder a
// program names itself beside a container there, say). Nothing when it
// cannot be opened, with errno set.
FolderRef openFolderFollowingAsKernel(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto slash = trimmed.find_last_of('/');
    std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return openFolderAt(AT_FDCWD, path, 0, path);
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    FolderRef holder = openFolderAt(AT_FDCWD, parent, 0, parent);
    if (!holder) return nullptr;
    // Each link in a row is looked at in the folder it lies in, held open.
    for (int followed = 0;;) {
        struct stat link {};
        if (::fstatat(holder->fd(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)) {
            // No link there when looked at: none is followed, and one put
            // there since is refused as no folder.
            return openFolderAt(holder->fd(), name, O_NOFOLLOW, path);
        }
        struct stat folder {};
        if (::fstat(holder->fd(), &folder) != 0) return nullptr;
        if (!mayFollow(folder, link)) {
            errno = EACCES;
            return nullptr;
        }
        if (++followed > kMostLinksFollowed) {
            errno = ELOOP;
            return nullptr;
        }
        std::vector<char> text(std::max<std::size_t>(static_cast<std::size_t>(link.st_size) + 2, PATH_MAX));
        const ssize_t length = ::readlinkat(holder->fd(), name.c_str(), text.data(), text.size());
        // Changed since it was looked at: looked at again.
        if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
            if (length < 0 && errno != EINVAL && errno != ENOENT) return nullptr;
            continue;
        }
        std::string leadsTo(text.data(), static_cast<std::size_t>(length));
        while (leadsTo.size() > 1 && leadsTo.back() == '/') leadsTo.pop_back();
        slash = leadsTo.find_last_of('/');
        name = slash == std::string::npos ? leadsTo : leadsTo.substr(slash + 1);
        // A link to "/" or through "." or "..": the kernel goes on from there.
        if (name.empty() || name == "." || name == "..") return openFolderAt(holder->fd(), leadsTo, 0, path);
        if (slash != std::string::npos) {
            const std::string step = slash == 0 ? "/" : leadsTo.substr(0, slash);
            FolderRef next = openFolderAt(holder->fd(), step, 0, path);
            if (!next) return nullptr;
            holder = std::move(next);
        }
    }
}

} // namespace

std::unique_ptr<Folder> openFolder(const std::string& path)
{
    FolderRef folder = openFolderFollowingAsKernel(path);
    if (!folder) failOpeningFolder(errno, path);
    return std::make_unique<PosixFolder>(std::move(folder));
}

std::unique_ptr<Folder> openOrMakeFolder(const std::string& path)
{
    if (FolderRef folder = openFolderFollowingAsKernel(path)) return std::make_unique<PosixFolder>(std::move(folder));
    if (errno != ENOENT) failOpeningFolder(errno, path);
    // As "mkdir -p": each missing folder on the way is made, from the top
    // down; one that is there already (a link to a folder too) is gone
    // through. A file in the way leaves the next step missing, and the
    // folder is named for it. The folders that got a new one are flushed
    // with the names given inside.
    std::vector<std::string> madeIn;
    const auto make = [&](const std::string& step) {
        if (::mkdir(step.c_str(), 0777) == 0)
            madeIn.push_back(posix::parentOf(step));
        else if (errno != EEXIST)
            failOpeningFolder(errno, path);
    };
    for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
        if (path[end - 1] == '/') continue;
        make(path.substr(0, end));
    }
    make(path);
    FolderRef folder = openFolderFollowingAsKernel(path);
    if (!folder) failOpeningFolder(errno, path);
    return std::make_unique<PosixFolder>(std::move(folder), std::move(madeIn));
}

void flushTogether(std::span<Replacement* const> files) noexcept
{
    try {
        flushInCommon(files);
    } catch (...) {
        // Nothing counts as flushed: each file is flushed on its commit.
    }
}

void setNamedTemporariesOnly(bool named)
{
    namedOnly = named;
}

} // namespace dromlet::host
