#include "container/data_copy.h"

#include <algorithm>

namespace dromlet {

CopyResult copyData(host::File& from, host::File& to, std::uint64_t count, std::span<char> buffer,
                    const std::function<void(std::uint64_t)>& progress)
{
    std::uint64_t done = 0;
    while (done < count) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, buffer.size()));
        const host::PieceCopied moved = host::copyPiece(from, to, piece, buffer);
        if (moved.read < piece) return CopyResult::ShortRead;
        if (moved.written < piece) return CopyResult::ShortWrite;
        done += piece;
        if (progress) progress(done);
    }
    return CopyResult::Complete;
}

} // namespace dromlet
