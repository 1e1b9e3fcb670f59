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
