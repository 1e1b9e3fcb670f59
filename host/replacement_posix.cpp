// Replacement files on POSIX: the data go to a file that has no name of its
// own until it is complete, then take the target's name in one step.

#include "host/io_error.h"
#include "host/posix_file.h"
#include "host/temporary_name.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dromlet::host {
namespace {

using posix::fail;
using posix::PosixFile;

std::string temporaryPath(const std::string& folder)
{
    return folder + "/" + detail::temporaryFileName();
}

// Gives the unnamed file `fd` the name `path`; false when that name is taken.
bool nameUnnamed(int fd, const std::string& path)
{
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, link, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    fail(errno, path);
}

// The data goes to a file that has no name of its own until it is complete:
// an unnamed file (O_TMPFILE) where the file system offers one, otherwise a
// named temporary file beside the target. Whatever stops the process before
// commit() (an error, Ctrl-C, a kill) leaves the target as it was and no
// torn file under its name.
class PosixReplacement final : public Replacement {
public:
    // `temp` names the temporary file; it is empty for an unnamed one.
    PosixReplacement(std::unique_ptr<PosixFile> file, std::string temp, std::string target, std::string folder)
        : file_(std::move(file)), temp_(std::move(temp)), target_(std::move(target)), folder_(std::move(folder))
    {
    }
    ~PosixReplacement() override
    {
        if (committed_) return;
        file_.reset();
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }

    File& file() override { return *file_; }

    void commit() override
    {
        if (temp_.empty()) {
            // The link refuses to replace a file that took the name since the
            // start; that one is replaced by a rename below, in one step.
            if (nameUnnamed(file_->descriptor(), target_)) {
                committed_ = true;
                file_->close();
                return;
            }
            std::string temp;
            do {
                temp = temporaryPath(folder_);
            } while (!nameUnnamed(file_->descriptor(), temp));
            temp_ = temp;
        }
        file_->close();
        if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno, target_);
        committed_ = true;
    }

private:
    std::unique_ptr<PosixFile> file_;
    std::string temp_;
    std::string target_;
    std::string folder_;
    bool committed_ = false;
};

// Unnamed files are named through /proc/self/fd, which a chroot may lack.
bool unnamedFilesUsable()
{
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// Errors by which a kernel or file system without unnamed files refuses one.
bool unnamedFileRefused(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

} // namespace

std::unique_ptr<Replacement> createReplacement(const std::string& target)
{
    const std::string native = posix::nativePath(target);
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || posix::readOnly(st)))
        throw IoError(kErrAccessDenied).concerning(native);

    const std::string folder = posix::parentOf(native);
    if (unnamedFilesUsable()) {
        const int fd = posix::openRetrying(folder, O_TMPFILE | O_RDWR, 0666);
        if (fd >= 0)
            return std::make_unique<PosixReplacement>(std::make_unique<PosixFile>(fd, native), "", native, folder);
        if (!unnamedFileRefused(errno)) fail(errno, native);
    }
    for (;;) {
        const std::string temp = temporaryPath(folder);
        const int fd = posix::openRetrying(temp, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) fail(errno, native);
        return std::make_unique<PosixReplacement>(std::make_unique<PosixFile>(fd, temp), temp, native, folder);
    }
}

} // namespace dromlet::host
