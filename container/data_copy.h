#pragma once

#include "host/file_system.h"

#include <cstdint>
#include <functional>
#include <span>

namespace dromlet {

// Size of the buffer that entry data passes through. Memory stays the same
// whatever a member's size.
inline constexpr std::size_t kCopyBufferSize = 1 << 20;

enum class CopyResult { Complete, ShortRead, ShortWrite, Interrupted };

// Told the bytes copied so far after each piece; false stops the copy.
using CopyProgress = std::function<bool(std::uint64_t done)>;

// Copies `count` bytes from the position of `from` to the position of `to`
// in pieces through `buffer`. Stops at the first short read or write, or when
// `progress` says so; the pieces before it stay written.
CopyResult copyData(host::File& from, host::File& to, std::uint64_t count, std::span<char> buffer,
                    const CopyProgress& progress);

// Writes the `recordSize` bytes at `record`, then copies `count` bytes as
// copyData does: the same bytes and the same results, the record included
// (it is written also when the data come up short). A member that fits in
// `buffer` behind its record is read first and written with it at once,
// which spares a call per small member.
CopyResult copyRecordAndData(const char* record, std::size_t recordSize, host::File& from, host::File& to,
                             std::uint64_t count, std::span<char> buffer, const CopyProgress& progress);

} // namespace dromlet
