// Open files on POSIX, and the translation of errno into the Windows codes
// that every error of the backend goes through.

#include "host/io_error.h"
#include "host/posix_file.h"
#include "host/test_hooks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace dromlet::host {
namespace posix {
namespace {

bool isDirectory(const std::string& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Turns errno into the Windows code of the same failure; 0 for an errno
// that has none. Compat: errors carry Windows codes on POSIX as well, so
// their texts are the same on both hosts.
int windowsCode(int err, const std::string& nativeFile)
{
    switch (err) {
    case ENOENT: return isDirectory(parentOf(nativeFile)) ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kErrPathNotFound;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    case EROFS: return kErrWriteProtect;
    case EFBIG: return kErrFileTooLarge;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return kErrAccessDenied;
    default: return 0;
    }
}

} // namespace

std::string parentOf(const std::string& nativeFile)
{
    const auto slash = nativeFile.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return nativeFile.substr(0, slash);
}

IoError errorOf(int err, const std::string& nativeFile)
{
    const int code = windowsCode(err, nativeFile);
    // Without a counterpart the number is the host's own, and shows as such
    // even where it equals a code of the table (EIO is 5).
    if (code == 0) return unlistedError(err).concerning(nativeFile);
    return IoError(code).concerning(nativeFile);
}

void fail(int err, const std::string& nativeFile)
{
    throw errorOf(err, nativeFile);
}

void failInFolder(int err, const std::string& nativeFile)
{
    // Within a folder held open, a missing name is a missing step.
    if (err == ENOENT) throw IoError(kErrPathNotFound).concerning(nativeFile);
    fail(err, nativeFile);
}

bool readOnly(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool diskFull(int err)
{
    return err == ENOSPC || err == EDQUOT;
}

void flushData(int fd, const std::string& nativeFile)
{
    if (detail::flushFails(nativeFile)) fail(EIO, nativeFile);
    while (::fdatasync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL) return;
        fail(errno, nativeFile);
    }
}

int openRetrying(const std::string& nativePath, int flags, mode_t mode)
{
    return openAtRetrying(AT_FDCWD, nativePath.c_str(), flags, mode);
}

int openAtRetrying(int folder, const char* name, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::openat(folder, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

FileVersion versionOf(const struct stat& st)
{
    constexpr std::int64_t kNanoseconds = 1000000000;
    return {static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNanoseconds + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNanoseconds + st.st_ctim.tv_nsec};
}

PosixFile::PosixFile(int fd, const struct stat& st, std::string nativePath)
    : fd_(fd), path_(std::move(nativePath)), size_(static_cast<std::uint64_t>(st.st_size)), opened_(versionOf(st))
{
}

PosixFile::PosixFile(int fd, std::string nativePath) : fd_(fd), path_(std::move(nativePath)), size_(0) {}

PosixFile::~PosixFile()
{
    if (fd_ >= 0) ::close(fd_);
}

std::size_t PosixFile::read(void* buffer, std::size_t count)
{
    detail::runReadHook(path_);
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, path_);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t PosixFile::write(const void* buffer, std::size_t count)
{
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (diskFull(errno)) {
                noteShortWrite(kErrDiskFull);
                break;
            }
            fail(errno, path_);
        }
        done += static_cast<std::size_t>(n);
    }
    if (done > 0) {
        sizeKnown_ = false;
        unflushed_ = true;
    }
    return done;
}

std::uint64_t PosixFile::size()
{
    // The size read when the file was opened stays good until it is written.
    if (!sizeKnown_) {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) fail(errno, path_);
        size_ = static_cast<std::uint64_t>(st.st_size);
        sizeKnown_ = true;
    }
    return size_;
}

FileVersion PosixFile::version()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(errno, path_);
    return versionOf(st);
}

void PosixFile::seek(std::uint64_t offset)
{
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail(errno, path_);
}


void PosixFile::cutBack(std::size_t bytes)
{
    if (bytes == 0) return;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < 0) fail(errno, path_);
    const off_t start = end - static_cast<off_t>(bytes);
    if (::ftruncate(fd_, start) != 0 || ::lseek(fd_, start, SEEK_SET) < 0) fail(errno, path_);
    grown();
}

void PosixFile::close()
{
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) fail(errno, path_);
}

} // namespace posix

namespace {

using posix::fail;
using posix::PosixFile;

// Opens `native` as it is, or throws.
int openOrFail(const std::string& native, int flags, mode_t mode = 0)
{
    const int fd = posix::openRetrying(native, flags, mode);
    if (fd < 0) fail(errno, native);
    return fd;
}

// Closes `fd`, which the call that just failed was made on, and throws.
[[noreturn]] void failClosing(int fd, const std::string& native)
{
    const int err = errno;
    ::close(fd);
    fail(err, native);
}

struct stat statOpen(int fd, const std::string& native)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) failClosing(fd, native);
    return st;
}

[[noreturn]] void refuse(int fd, const std::string& native)
{
    ::close(fd);
    throw IoError(kErrAccessDenied).concerning(native);
}

} // namespace

std::unique_ptr<File> openForReading(const std::string& path)
{
    // Non-blocking, so that a FIFO in the folder cannot hang the open; only
    // regular files get past the check below.
    const int fd = openOrFail(path, O_RDONLY | O_NONBLOCK);
    const struct stat st = statOpen(fd, path);
    if (!S_ISREG(st.st_mode)) refuse(fd, path);
    // The flag stays: Linux ignores it for regular files, reads of data not
    // yet cached included, and clearing it would cost a call per member.
    return std::make_unique<PosixFile>(fd, st, path);
}

std::unique_ptr<File> openForReadingUnlessLink(const std::string& path)
{
    const int fd = posix::openRetrying(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        const int err = errno;
        // ELOOP also stands for too many links on the way.
        struct stat st {};
        if (err == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return nullptr;
        fail(err, path);
    }
    const struct stat st = statOpen(fd, path);
    if (!S_ISREG(st.st_mode)) refuse(fd, path);
    return std::make_unique<PosixFile>(fd, st, path);
}

std::optional<std::uint64_t> regularFileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::unique_ptr<File> createAlways(const std::string& path)
{
    // Truncated only after the read-only check, which root would pass by.
    const int fd = openOrFail(path, O_RDWR | O_CREAT, 0666);
    struct stat st = statOpen(fd, path);
    if (posix::readOnly(st)) refuse(fd, path);
    if (S_ISREG(st.st_mode) && st.st_size != 0) {
        if (::ftruncate(fd, 0) != 0) failClosing(fd, path);
        st.st_size = 0;
    }
    return std::make_unique<PosixFile>(fd, st, path);
}

namespace {
// The soft limit before allowOpenFiles() raised it; 0 until it did.
std::atomic<rlim_t> startingSoftLimit{0};
} // namespace

void posix::restoreStartingFileLimit() noexcept
{
    const rlim_t starting = startingSoftLimit.load();
    if (starting == 0) return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = starting;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void allowOpenFiles(std::uint64_t more) noexcept
{
    const std::optional<std::uint64_t> left = filesLeftToOpen();
    if (!left || *left >= more) return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    const rlim_t before = limit.rlim_cur;
    const rlim_t wanted = before + static_cast<rlim_t>(more - *left);
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    rlim_t none = 0;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) startingSoftLimit.compare_exchange_strong(none, before);
}

std::optional<std::uint64_t> filesLeftToOpen()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    // The descriptors open now, counted where the system lists them; where
    // it does not, the first free one stands for them.
    std::uint64_t open = 0;
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(listing))
            if (entry->d_name[0] != '.') ++open;
        ::closedir(listing);
        if (open > 0) --open;  // the listing's own
    } else {
        const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (probe < 0) return 0;
        ::close(probe);
        open = static_cast<std::uint64_t>(probe);
    }
    const auto most = static_cast<std::uint64_t>(limit.rlim_cur);
    return most > open ? most - open : 0;
}

} // namespace dromlet::host
