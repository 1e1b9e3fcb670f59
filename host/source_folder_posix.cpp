#include "host/io_error.h"
#include "host/path_syntax.h"
#include "host/posix_file.h"
#include "host/source_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dromlet::host {
namespace {

// A row in the host's syntax: its steps are joined by "/" here. A name
// holding "\" is never a row (the scan refuses it), so every "\" of a row
// separates two steps.
std::string hostPath(const std::string& row)
{
    std::string path = row;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool sameFolder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether this process may read the file `st` tells of. The permission bits
// settle the usual cases (the owner's own bits, or reading open to the group
// and to everyone); only where they do not is the system asked, for the
// groups and access lists it knows.
bool mayRead(int folder, const char* path, const struct stat& st)
{
    // Asked each time: the process may have changed its user since.
    const uid_t user = ::geteuid();
    if (user == 0) return true;
    if (st.st_uid == user) return (st.st_mode & S_IRUSR) != 0;
    if ((st.st_mode & S_IRGRP) != 0 && (st.st_mode & S_IROTH) != 0) return true;
    return ::faccessat(folder, path, R_OK, AT_EACCESS) == 0;
}

// Where the link at `path` in `folder` leads, as it is written.
std::string linkTarget(int folder, const char* path, std::size_t length)
{
    std::string target(length + 1 < 256 ? 256 : length + 1, '\0');
    for (;;) {
        const ssize_t got = ::readlinkat(folder, path, target.data(), target.size());
        if (got < 0) return {};
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

class PosixSourceFolder final : public SourceFolder {
public:
    PosixSourceFolder(int fd, std::string text) : fd_(fd), text_(std::move(text)) {}
    ~PosixSourceFolder() override { ::close(fd_); }
    PosixSourceFolder(const PosixSourceFolder&) = delete;
    PosixSourceFolder& operator=(const PosixSourceFolder&) = delete;

    std::unique_ptr<File> openForReading(const std::string& row) override
    {
        const std::string path = hostPath(row);
        const std::string shown = text_ + folderSeparator() + path;
        // Non-blocking, so that a FIFO in the folder cannot hang the open;
        // only regular files get past the check below.
        const int fd = posix::openAtRetrying(fd_, path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) failIn(errno, path, shown);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            failIn(err, path, shown);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            throw IoError(kErrAccessDenied).concerning(shown);
        }
        return std::make_unique<posix::PosixFile>(fd, st, shown);
    }

    std::optional<std::uint64_t> regularFileSize(const std::string& row) override
    {
        struct stat st {};
        if (::fstatat(fd_, hostPath(row).c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    RowState look(const std::string& row) override
    {
        RowState state;
        const std::string path = hostPath(row);
        struct stat st {};
        if (::fstatat(fd_, path.c_str(), &st, 0) != 0) {
            const int err = errno;
            struct stat link {};
            if ((err == ENOENT || err == ELOOP) && ::fstatat(fd_, path.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(link.st_mode)) {
                state.trouble = RowState::Trouble::DanglingLink;
                state.target = linkTarget(fd_, path.c_str(), static_cast<std::size_t>(link.st_size));
                return state;
            }
            unreadable(state, err, path);
            return state;
        }
        if (S_ISREG(st.st_mode)) {
            if (mayRead(fd_, path.c_str(), st))
                state.size = static_cast<std::uint64_t>(st.st_size);
            else
                unreadable(state, EACCES, path);
        } else if (S_ISFIFO(st.st_mode)) {
            state.trouble = RowState::Trouble::Fifo;
        } else if (S_ISSOCK(st.st_mode)) {
            state.trouble = RowState::Trouble::Socket;
        } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            state.trouble = RowState::Trouble::Device;
        } else if (S_ISDIR(st.st_mode)) {
            state.trouble = RowState::Trouble::Folder;
        } else {
            unreadable(state, EACCES, path);
        }
        return state;
    }

    bool isEntry(const std::string& row, const std::string& path) override
    {
        const auto slash = path.find_last_of('/');
        const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
        const auto separator = row.find_last_of('\\');
        if (last != (separator == std::string::npos ? row : row.substr(separator + 1))) return false;
        // The row's folder, reached as the scan reached it (links followed),
        // and the folder `path` lies in.
        struct stat folder {};
        struct stat parent {};
        const bool known = separator == std::string::npos
                               ? ::fstat(fd_, &folder) == 0
                               : ::fstatat(fd_, hostPath(row.substr(0, separator)).c_str(), &folder, 0) == 0;
        return known && ::stat(posix::parentOf(path).c_str(), &parent) == 0 && sameFolder(folder, parent);
    }

    std::string pathOf(const std::string& row) const override
    {
        return text_ + folderSeparator() + hostPath(row);
    }

private:
    // The error an open of `path` would meet, as failIn() names it.
    void unreadable(RowState& state, int err, const std::string& path) const
    {
        state.trouble = RowState::Trouble::Unreadable;
        try {
            failIn(err, path, text_ + folderSeparator() + path);
        } catch (const IoError& error) {
            state.code = error.code();
            state.systemNumber = error.systemNumber();
        }
    }

    // A missing entry of the folder itself is a missing file here: the
    // folder is open. Deeper down, a missing folder on the way is a missing
    // step, told apart as for any path.
    [[noreturn]] static void failIn(int err, const std::string& path, const std::string& shown)
    {
        if (err == ENOENT && path.find('/') == std::string::npos) throw IoError(kErrFileNotFound).concerning(shown);
        posix::fail(err, shown);
    }

    int fd_;
    std::string text_;
};

} // namespace

std::unique_ptr<SourceFolder> openSourceFolder(const std::string& folder)
{
    const int fd = posix::openRetrying(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        std::string shown = folder;
        if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        if (errno == ENOTDIR) throw IoError(kErrPathNotFound).concerning(shown);
        posix::failInFolder(errno, shown);
    }
    std::string text = folder;
    // The text ends in its separator; pathOf() adds one more, as the packer
    // always has (Compat: the doubled "\" in front of a member's name).
    return std::make_unique<PosixSourceFolder>(fd, std::move(text));
}

} // namespace dromlet::host
