#pragma once

// What the files of the POSIX backend share: the open file, the translation
// of errno into the Windows codes, and the open that retries after a signal.
// Private to host/: the engine sees only file_system.h.

#include "host/file_system.h"
#include "host/io_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace dromlet::host::posix {

// The folder holding `nativeFile`: "." for a bare name, "/" at the root.
std::string parentOf(const std::string& nativeFile);

// Throws the IoError of errno `err`. `nativeFile`, the path the failed call
// was about, tells a missing file (2) from a missing folder on the way (3).
[[noreturn]] void fail(int err, const std::string& nativeFile);

// The IoError fail() throws, for a caller that reports it otherwise.
IoError errorOf(int err, const std::string& nativeFile);

// Throws the IoError of errno `err` from a call on a name inside a folder
// held open, where a missing name means a missing step: "Invalid filename".
[[noreturn]] void failInFolder(int err, const std::string& nativeFile);

// Without any write permission bit a file counts as read-only, also for root.
bool readOnly(const struct stat& st);

// The errors of a full disk or quota, which a write reports as a short count.
// A write past the file size limit (EFBIG) is none: it fails, naming the
// file.
bool diskFull(int err);

// fdatasync() of `fd`, which errors name `nativeFile`, tried again when a
// signal interrupts it; throws as a failed write. A file that cannot be
// flushed at all (EINVAL: no data on a disk) counts as flushed.
void flushData(int fd, const std::string& nativeFile);

// open() with O_CLOEXEC, tried again when a signal interrupts it. Returns -1
// with errno set on failure, for callers that act on some errors themselves.
int openRetrying(const std::string& nativePath, int flags, mode_t mode = 0);

// openat() likewise, `name` taken relative to the folder `folder`.
int openAtRetrying(int folder, const char* name, int flags, mode_t mode = 0);

// Gives the process the soft limit of open files it started with, where
// allowOpenFiles() raised it: for a program about to be started in a child.
// Safe between fork() and exec().
void restoreStartingFileLimit() noexcept;

class PosixFile final : public File {
public:
    // A file opened with `st` just read from it.
    PosixFile(int fd, const struct stat& st, std::string nativePath);
    // A file just created empty.
    PosixFile(int fd, std::string nativePath);
    ~PosixFile() override;

    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;
    std::uint64_t size() override;
    void seek(std::uint64_t offset) override;
    void close() override;
    FileVersion openedVersion() override { return opened_; }
    FileVersion version() override;

    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }

    // Notes bytes that reached the file without write().
    void grown()
    {
        sizeKnown_ = false;
        unflushed_ = true;
    }

    // Whether bytes were written since the file was made or last flushed.
    bool unflushed() const { return unflushed_; }
    // Notes that what was written is on the disk.
    void flushed() { unflushed_ = false; }

    // Takes back the last `bytes` written at the end of the file.
    void cutBack(std::size_t bytes);

private:
    int fd_;
    std::string path_;
    std::uint64_t size_;
    bool sizeKnown_ = true;
    bool unflushed_ = true;
    FileVersion opened_;
};

// The version of a file whose status is `st`.
FileVersion versionOf(const struct stat& st);

} // namespace dromlet::host::posix
