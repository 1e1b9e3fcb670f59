// The Windows side of copyPiece: one read and one write through the caller's
// buffer. Windows has no call that moves bytes between two open handles
// without a round trip through user memory.

#include "host/file_system.h"
#include "host/test_hooks.h"

namespace dromlet::host {

PieceCopied copyPiece(File& from, File& to, std::size_t count, std::span<char> buffer)
{
    detail::runCopyPieceHook();
    PieceCopied copied;
    copied.read = from.read(buffer.data(), count);
    if (copied.read < count) return copied;
    copied.written = to.write(buffer.data(), count);
    return copied;
}

} // namespace dromlet::host
