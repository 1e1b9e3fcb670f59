#include "host/io_error.h"
#include "host/path_syntax.h"
#include "host/posix_file.h"
#include "host/source_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dromlet::host {
namespace {

class PosixSourceFolder final : public SourceFolder {
public:
    PosixSourceFolder(int fd, std::string text) : fd_(fd), text_(std::move(text)) {}
    ~PosixSourceFolder() override { ::close(fd_); }
    PosixSourceFolder(const PosixSourceFolder&) = delete;
    PosixSourceFolder& operator=(const PosixSourceFolder&) = delete;

    std::unique_ptr<File> openForReading(const std::string& name) override
    {
        const std::string shown = pathOf(name);
        // Non-blocking, so that a FIFO in the folder cannot hang the open;
        // only regular files get past the check below.
        const int fd = posix::openAtRetrying(fd_, name.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) failIn(errno, shown);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            failIn(err, shown);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            throw IoError(kErrAccessDenied).concerning(shown);
        }
        return std::make_unique<posix::PosixFile>(fd, st, shown);
    }

    std::optional<std::uint64_t> regularFileSize(const std::string& name) override
    {
        struct stat st {};
        if (::fstatat(fd_, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    bool isEntry(const std::string& name, const std::string& path) override
    {
        const auto slash = path.find_last_of('/');
        const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
        if (last != name) return false;
        struct stat folder {};
        struct stat parent {};
        return ::fstat(fd_, &folder) == 0 && ::stat(posix::parentOf(path).c_str(), &parent) == 0 &&
               folder.st_dev == parent.st_dev && folder.st_ino == parent.st_ino;
    }

    std::string pathOf(const std::string& name) const override { return text_ + folderSeparator() + name; }

private:
    // A missing entry is a missing file here: the folder itself is open.
    [[noreturn]] void failIn(int err, const std::string& shown)
    {
        if (err == ENOENT) throw IoError(kErrFileNotFound).concerning(shown);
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
