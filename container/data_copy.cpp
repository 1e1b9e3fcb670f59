#include "container/data_copy.h"

#include <algorithm>

namespace dromlet {

CopyResult copyData(host::File& from, host::File& to, std::uint64_t count, std::span<char> buffer,
                    const CopyProgress& progress)
{
    std::uint64_t done = 0;
    while (done < count) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, buffer.size()));
        const host::PieceCopied moved = host::copyPiece(from, to, piece, buffer);
        if (moved.read < piece) return CopyResult::ShortRead;
        if (moved.written < piece) return CopyResult::ShortWrite;
        done += piece;
        if (progress && !progress(done)) return CopyResult::Interrupted;
    }
    return CopyResult::Complete;
}

CopyResult copyRecordAndData(const char* record, std::size_t recordSize, host::File& from, host::File& to,
                             std::uint64_t count, std::span<char> buffer,
                             const CopyProgress& progress)
{
    const bool together = count > 0 && buffer.size() >= recordSize && count <= buffer.size() - recordSize;
    if (!together) {
        if (to.write(record, recordSize) < recordSize) return CopyResult::ShortWrite;
        return copyData(from, to, count, buffer, progress);
    }
    const auto size = static_cast<std::size_t>(count);
    if (from.read(buffer.data() + recordSize, size) < size) {
        // The record goes in all the same, as when it is written first.
        return to.write(record, recordSize) < recordSize ? CopyResult::ShortWrite : CopyResult::ShortRead;
    }
    std::copy(record, record + recordSize, buffer.data());
    if (to.write(buffer.data(), recordSize + size) < recordSize + size) return CopyResult::ShortWrite;
    if (progress && !progress(count)) return CopyResult::Interrupted;
    return CopyResult::Complete;
}

} // namespace dromlet
