// copyPiece on POSIX: the kernel moves the bytes between the two files where
// it can, and read and write through the caller's buffer do the rest.

#include "host/posix_file.h"
#include "host/test_hooks.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dromlet::host {
namespace {

using posix::diskFull;
using posix::fail;
using posix::PosixFile;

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
        if (diskFull(errno)) {
            noteShortWrite(kErrDiskFull);
            return KernelCopyStop::DiskFull;
        }
        if (declinedByKernel(errno)) return KernelCopyStop::Declined;
        fail(errno, to.path());
    }
    return KernelCopyStop::Complete;
}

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
            if (diskFull(err)) {
                noteShortWrite(kErrDiskFull);
                return KernelCopyStop::DiskFull;
            }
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

} // namespace

PieceCopied copyPiece(File& from, File& to, std::size_t count, std::span<char> buffer)
{
    detail::runCopyPieceHook();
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

} // namespace dromlet::host
