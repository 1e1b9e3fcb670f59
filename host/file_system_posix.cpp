#include "host/file_system.h"
#include "host/io_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fnmatch.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>
#include <vector>

namespace dromlet::host {
namespace {

std::string nativePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string parentOf(const std::string& nativeFile)
{
    const auto slash = nativeFile.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return nativeFile.substr(0, slash);
}

bool isDirectory(const std::string& nativePath)
{
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Turns errno into the Windows code of the same failure. `nativeFile` tells a
// missing file (2) from a missing folder on the way to it (3).
int windowsCode(int err, const std::string& nativeFile)
{
    switch (err) {
    case ENOENT: return isDirectory(parentOf(nativeFile)) ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kErrPathNotFound;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return kErrAccessDenied;
    default: return err;
    }
}

[[noreturn]] void fail(int err, const std::string& nativeFile)
{
    throw IoError(windowsCode(err, nativeFile));
}

// Without any write permission bit a file counts as read-only, also for root.
bool readOnly(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool diskFull(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

class PosixFile final : public File {
public:
    PosixFile(int fd, const struct stat& st, std::string nativePath)
        : fd_(fd), path_(std::move(nativePath)), size_(static_cast<std::uint64_t>(st.st_size)),
          id_{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}, idKnown_(true)
    {
    }
    // A file just created empty: its identity is looked up only if asked
    // for, which unpacking never does.
    PosixFile(int fd, std::string nativePath) : fd_(fd), path_(std::move(nativePath)), size_(0) {}
    ~PosixFile() override
    {
        if (fd_ >= 0) ::close(fd_);
    }

    std::size_t read(void* buffer, std::size_t count) override
    {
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

    std::size_t write(const void* buffer, std::size_t count) override
    {
        const auto* in = static_cast<const char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd_, in + done, count - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (diskFull(errno)) break;
                fail(errno, path_);
            }
            done += static_cast<std::size_t>(n);
        }
        if (done > 0) sizeKnown_ = false;
        return done;
    }

    std::uint64_t size() override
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

    void seek(std::uint64_t offset) override
    {
        if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail(errno, path_);
    }

    FileId id() override
    {
        if (!idKnown_) {
            struct stat st {};
            if (::fstat(fd_, &st) != 0) fail(errno, path_);
            id_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
            idKnown_ = true;
        }
        return id_;
    }

    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }

    // Notes bytes that reached the file without write().
    void grown() { sizeKnown_ = false; }

    // Takes back the last `bytes` written at the end of the file.
    void cutBack(std::size_t bytes)
    {
        if (bytes == 0) return;
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end < 0) fail(errno, path_);
        const off_t start = end - static_cast<off_t>(bytes);
        if (::ftruncate(fd_, start) != 0 || ::lseek(fd_, start, SEEK_SET) < 0) fail(errno, path_);
        sizeKnown_ = false;
    }

    void close() override
    {
        if (fd_ < 0) return;
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) fail(errno, path_);
    }

private:
    int fd_;
    std::string path_;
    std::uint64_t size_;
    bool sizeKnown_ = true;
    FileId id_;
    bool idKnown_ = false;
};

int openRetrying(const std::string& native, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(native.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) fail(errno, native);
    return fd;
}

struct stat statOpen(int fd, const std::string& native)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        fail(err, native);
    }
    return st;
}

[[noreturn]] void refuse(int fd)
{
    ::close(fd);
    throw IoError(kErrAccessDenied);
}

std::string randomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

std::string temporaryName(const std::string& folder)
{
    return folder + "/.fir-" + randomSuffix() + ".part";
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
                temp = temporaryName(folder_);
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

bool matches(const std::string& mask, const std::string& name)
{
    // As on Windows, "*.*" also matches names without a dot.
    if (mask == "*" || mask == "*.*") return true;
    return ::fnmatch(mask.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

// Windows lists a folder in an order close to this one: ASCII letters
// compared as capitals, so "_x" follows "Zeta"; ties by byte order.
bool listedBefore(const std::string& a, const std::string& b)
{
    const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = upper(static_cast<unsigned char>(a[i]));
        const int cb = upper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

class PosixDirSearch final : public DirSearch {
public:
    explicit PosixDirSearch(std::vector<DirEntry> entries) : entries_(std::move(entries)) {}

    bool next(DirEntry& entry) override
    {
        if (position_ >= entries_.size()) return false;
        entry = std::move(entries_[position_++]);
        return true;
    }

private:
    std::vector<DirEntry> entries_;
    std::size_t position_ = 0;
};

enum class KernelCopyStop { Complete, SourceEnded, DiskFull, Declined };

// Errors by which the kernel declines a copy that read and write can still
// make: files on different kinds of file system, a file system without the
// operation, an older kernel.
bool declinedByKernel(int err)
{
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP;
}

// Lets the kernel move up to `count` bytes; `copied` counts those it moved.
// A zero return stops it too: that is the end of the source, or a file
// system that reports sizes it cannot copy, and read() tells the two apart.
KernelCopyStop kernelCopy(PosixFile& from, PosixFile& to, std::size_t count, std::size_t& copied)
{
    while (copied < count) {
        const ssize_t n = ::copy_file_range(from.descriptor(), nullptr, to.descriptor(), nullptr, count - copied, 0);
        if (n > 0) {
            copied += static_cast<std::size_t>(n);
            to.grown();
            continue;
        }
        if (n == 0) return KernelCopyStop::Declined;
        if (errno == EINTR) continue;
        if (diskFull(errno)) return KernelCopyStop::DiskFull;
        if (declinedByKernel(errno)) return KernelCopyStop::Declined;
        fail(errno, to.path());
    }
    return KernelCopyStop::Complete;
}

std::unique_ptr<File> openRegular(const std::string& path, bool forWriting)
{
    const std::string native = nativePath(path);
    // Non-blocking, so that a FIFO in the folder cannot hang the open; only
    // regular files get past the check below.
    const int fd = openRetrying(native, (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK);
    const struct stat st = statOpen(fd, native);
    if (!S_ISREG(st.st_mode) || (forWriting && readOnly(st))) refuse(fd);
    // The flag stays: Linux ignores it for regular files, reads of data not
    // yet cached included, and clearing it would cost a call per member.
    return std::make_unique<PosixFile>(fd, st, native);
}

} // namespace

// A pipe that data passes through from one file to another without entering
// user memory: splice() hands over references to cached pages. Where the two
// files' offsets differ within a page, as they do for every member of a
// container, this costs what the bare copy of aligned files costs, and a
// quarter less than copy_file_range.
class TransferPipe {
public:
    ~TransferPipe() { close(); }

    bool open()
    {
        if (readEnd_ >= 0) return true;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        readEnd_ = ends[0];
        writeEnd_ = ends[1];
        // Refused beyond the system's limit for pipes; the default serves.
        ::fcntl(writeEnd_, F_SETPIPE_SZ, static_cast<int>(kWantedCapacity));
        const int capacity = ::fcntl(writeEnd_, F_GETPIPE_SZ);
        capacity_ = capacity > 0 ? static_cast<std::size_t>(capacity) : 65536;
        return true;
    }

    // Also drops what a copy that stopped half way left in the pipe.
    void close()
    {
        if (readEnd_ < 0) return;
        ::close(readEnd_);
        ::close(writeEnd_);
        readEnd_ = writeEnd_ = -1;
    }

    int readEnd() const { return readEnd_; }
    int writeEnd() const { return writeEnd_; }
    std::size_t capacity() const { return capacity_; }

private:
    static constexpr std::size_t kWantedCapacity = std::size_t{1} << 20;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::size_t capacity_ = 0;
};

thread_local TransferPipe transferPipe;

// Moves up to `count` bytes through the pipe; `copied` counts those written.
// SourceEnded sets `available` to the bytes the source still had.
KernelCopyStop spliceCopy(PosixFile& from, PosixFile& to, std::size_t count, std::size_t& copied,
                          std::size_t& available)
{
    TransferPipe& pipe = transferPipe;
    if (!pipe.open()) return KernelCopyStop::Declined;
    while (copied < count) {
        const std::size_t wanted = std::min(count - copied, pipe.capacity());
        std::size_t held = 0;
        while (held < wanted) {
            // Non-blocking: a pipe filled up early (a piece that straddles one
            // page more than the pipe has slots) is emptied below instead of
            // waiting for a reader that is this same thread.
            const ssize_t n = ::splice(from.descriptor(), nullptr, pipe.writeEnd(), nullptr, wanted - held,
                                       SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
            if (n > 0) {
                held += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN && held > 0) break;
            const int err = errno;
            pipe.close();
            if (n == 0) {
                available = copied + held;
                return KernelCopyStop::SourceEnded;
            }
            if (held == 0 && copied == 0 && declinedByKernel(err)) return KernelCopyStop::Declined;
            fail(err, from.path());
        }
        while (held > 0) {
            const ssize_t n =
                ::splice(pipe.readEnd(), nullptr, to.descriptor(), nullptr, held, SPLICE_F_MOVE);
            if (n > 0) {
                held -= static_cast<std::size_t>(n);
                copied += static_cast<std::size_t>(n);
                to.grown();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            const int err = n == 0 ? ENOSPC : errno;
            pipe.close();
            if (diskFull(err)) return KernelCopyStop::DiskFull;
            if (copied == 0 && declinedByKernel(err)) {
                // The bytes taken from the source go back to it for the
                // slower ways.
                if (::lseek(from.descriptor(), -static_cast<off_t>(held), SEEK_CUR) < 0) fail(errno, from.path());
                return KernelCopyStop::Declined;
            }
            fail(err, to.path());
        }
    }
    return KernelCopyStop::Complete;
}

PieceCopied copyPiece(File& from, File& to, std::size_t count, std::span<char> buffer)
{
    std::size_t copied = 0;
    auto* kernelFrom = dynamic_cast<PosixFile*>(&from);
    auto* kernelTo = dynamic_cast<PosixFile*>(&to);
    if (kernelFrom != nullptr && kernelTo != nullptr) {
        std::size_t available = 0;
        KernelCopyStop stop = spliceCopy(*kernelFrom, *kernelTo, count, copied, available);
        if (stop == KernelCopyStop::Declined) stop = kernelCopy(*kernelFrom, *kernelTo, count, copied);
        switch (stop) {
        case KernelCopyStop::Complete: return {count, count};
        case KernelCopyStop::DiskFull: return {count, copied};
        case KernelCopyStop::SourceEnded:
            // A short read writes nothing of the piece.
            kernelTo->cutBack(copied);
            return {available, 0};
        case KernelCopyStop::Declined: break;
        }
    }
    // The rest through user memory.
    const std::size_t rest = count - copied;
    const std::size_t read = from.read(buffer.data(), rest);
    if (read < rest) {
        // A short read writes nothing of the piece.
        if (kernelTo != nullptr) kernelTo->cutBack(copied);
        return {copied + read, 0};
    }
    return {count, copied + to.write(buffer.data(), rest)};
}

std::unique_ptr<File> openExisting(const std::string& path)
{
    return openRegular(path, true);
}

std::unique_ptr<File> openForReading(const std::string& path)
{
    return openRegular(path, false);
}

std::unique_ptr<File> createAlways(const std::string& path)
{
    const std::string native = nativePath(path);
    // Truncated only after the read-only check, which root would pass by.
    const int fd = openRetrying(native, O_RDWR | O_CREAT, 0666);
    struct stat st = statOpen(fd, native);
    if (readOnly(st)) refuse(fd);
    if (S_ISREG(st.st_mode) && st.st_size != 0) {
        if (::ftruncate(fd, 0) != 0) {
            const int err = errno;
            ::close(fd);
            fail(err, native);
        }
        st.st_size = 0;
    }
    return std::make_unique<PosixFile>(fd, st, native);
}

std::unique_ptr<Replacement> createReplacement(const std::string& target)
{
    const std::string native = nativePath(target);
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || readOnly(st))) throw IoError(kErrAccessDenied);

    const std::string folder = parentOf(native);
    if (unnamedFilesUsable()) {
        int fd;
        do {
            fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0)
            return std::make_unique<PosixReplacement>(std::make_unique<PosixFile>(fd, native), "", native, folder);
        if (!unnamedFileRefused(errno)) fail(errno, native);
    }
    for (;;) {
        const std::string temp = temporaryName(folder);
        int fd;
        do {
            fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) fail(errno, native);
        return std::make_unique<PosixReplacement>(std::make_unique<PosixFile>(fd, temp), temp, native, folder);
    }
}

std::unique_ptr<DirSearch> findFirst(const std::string& pattern, DirEntry& first)
{
    const std::string native = nativePath(pattern);
    const auto slash = native.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);

    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return nullptr;
    std::vector<DirEntry> entries;
    bool hasDot = false;
    bool hasDotDot = false;
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == ".") { hasDot = true; continue; }
        if (name == "..") { hasDotDot = true; continue; }
        if (!matches(mask, name)) continue;
        bool directory = d->d_type == DT_DIR;
        if (d->d_type == DT_UNKNOWN) {
            struct stat st {};
            directory = ::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::move(name), directory ? kAttrDirectory : 0u});
    }
    ::closedir(dir);

    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return listedBefore(a.name, b.name); });
    std::vector<DirEntry> listing;
    listing.reserve(entries.size() + 2);
    if (hasDot && matches(mask, ".")) listing.push_back({".", kAttrDirectory});
    if (hasDotDot && matches(mask, "..")) listing.push_back({"..", kAttrDirectory});
    std::move(entries.begin(), entries.end(), std::back_inserter(listing));
    if (listing.empty()) return nullptr;

    auto search = std::make_unique<PosixDirSearch>(std::move(listing));
    search->next(first);
    return search;
}

} // namespace dromlet::host
