/*
 * Moves member data between open files through a buffer the caller supplies. GatheringWriter keeps
 * records and small members at the front of that buffer, gathered_ bytes of them, so the caller
 * must call flush after the last add: destroying the writer writes nothing.
 */
#include "container/data_copy.h"

#include <algorithm>
#include <new>

namespace dromlet {

CopyBuffer::CopyBuffer(std::size_t size)
    : data_(static_cast<char*>(::operator new(size, kAlignment))), size_(size)
{
}

CopyBuffer::~CopyBuffer()
{
    ::operator delete(data_, kAlignment);
}

CopyResult copyData(host::File& from, host::File& to, std::uint64_t count, std::span<char> buffer,
                    const CopyProgress& progress)
{
    std::uint64_t done = 0;
    while (done < count) {
        // The buffer must not be empty, or each piece would be 0 bytes and the loop would not
        // advance.
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, buffer.size()));
        const host::PieceCopied moved = host::copyPiece(from, to, piece, buffer);
        if (moved.read < piece) return CopyResult::ShortRead;
        if (moved.written < piece) return CopyResult::ShortWrite;
        done += piece;
        if (progress && !progress(done)) return CopyResult::Interrupted;
    }
    return CopyResult::Complete;
}

CopyResult GatheringWriter::add(const char* record, std::size_t recordSize, host::File& from, std::uint64_t count,
                                const CopyProgress& progress)
{
    // Subtracts instead of adding recordSize to count, which could wrap around for a huge count.
    const bool fits = buffer_.size() >= recordSize && count <= buffer_.size() - recordSize;
    if (!fits) {
        // Flushing first keeps the file in order and frees the buffer, which copyData then
        // overwrites.
        if (flush() != CopyResult::Complete || to_.write(record, recordSize) < recordSize) return CopyResult::ShortWrite;
        return copyData(from, to_, count, buffer_, progress);
    }
    const auto size = static_cast<std::size_t>(count);
    if (buffer_.size() - gathered_ < recordSize + size && flush() != CopyResult::Complete)
        return CopyResult::ShortWrite;
    char* at = buffer_.data() + gathered_;
    // gathered_ grows only after a full read, so a short one leaves nothing of this member to be
    // flushed.
    if (from.read(at + recordSize, size) < size) return CopyResult::ShortRead;
    std::copy(record, record + recordSize, at);
    gathered_ += recordSize + size;
    if (size > 0 && progress && !progress(count)) return CopyResult::Interrupted;
    return CopyResult::Complete;
}

CopyResult GatheringWriter::flush()
{
    const std::size_t gathered = gathered_;
    gathered_ = 0;
    return to_.write(buffer_.data(), gathered) < gathered ? CopyResult::ShortWrite : CopyResult::Complete;
}

} // namespace dromlet
