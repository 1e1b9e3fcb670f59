#pragma once

#include "host/file_system.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace dromlet {

// Size of the buffer that member data passes through. Memory stays the same
// whatever a member's size.
inline constexpr std::size_t kCopyBufferSize = 1 << 20;

// A buffer that bytes are read into from the kernel, or written from, in
// large pieces, starting on a page boundary. Some processors copy between
// the kernel's pages and memory that is not aligned to 32 bytes at a
// fraction of the speed: on the machine the benchmarks ran on, a 1 MiB read
// from the page cache took four to five times as long into a block 16 bytes
// past a boundary, which is where the allocator places large blocks.
class CopyBuffer {
public:
    explicit CopyBuffer(std::size_t size);
    ~CopyBuffer();
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;

    char* data() { return data_; }
    std::size_t size() const { return size_; }
    operator std::span<char>() { return {data_, size_}; }

private:
    static constexpr std::align_val_t kAlignment{4096};
    char* data_;
    std::size_t size_;
};

enum class CopyResult { Complete, ShortRead, ShortWrite, Interrupted };

// Told the bytes copied so far after each piece; false stops the copy.
using CopyProgress = std::function<bool(std::uint64_t done)>;

// Copies `count` bytes from the position of `from` to the position of `to`
// in pieces through `buffer`. Stops at the first short read or write, or when
// `progress` says so; the pieces before it stay written.
CopyResult copyData(host::File& from, host::File& to, std::uint64_t count, std::span<char> buffer,
                    const CopyProgress& progress);

// Writes records, each followed by its member's data, to one file. A member
// that fits in the buffer behind its record is read there and written with
// the records and small members around it, many at once, which spares a
// write per small member; a larger one is copied as copyData does, after
// its record and everything gathered before it.
class GatheringWriter {
public:
    GatheringWriter(host::File& to, std::span<char> buffer) : to_(to), buffer_(buffer) {}

    // Adds the `recordSize` bytes at `record` and the next `count` bytes of
    // `from`. A short read gives ShortRead, and that record and data are not
    // written; what came before may be. `progress` is told the member's
    // bytes once they are read (in pieces for a larger member).
    CopyResult add(const char* record, std::size_t recordSize, host::File& from, std::uint64_t count,
                   const CopyProgress& progress);

    // Writes what is gathered: Complete, or ShortWrite.
    CopyResult flush();

private:
    host::File& to_;
    std::span<char> buffer_;
    std::size_t gathered_ = 0;
};

} // namespace dromlet
