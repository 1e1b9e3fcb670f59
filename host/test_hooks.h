#pragma once

// Knobs that tests turn on the host layer. The product never calls the
// setters; the backends consult what they set.

#include <functional>

namespace dromlet::host {

// `hook` runs at the start of every copyPiece until it is replaced or cleared
// (null), so a test can stand in a slow file without the product waiting
// anywhere.
void setCopyPieceHook(std::function<void()> hook);

// True makes replacements use named temporary files even where the file
// system offers unnamed ones, as on a file system without them. Every
// temporary file is a named one on Windows, where this does nothing.
void setNamedTemporariesOnly(bool named);

namespace detail {
// Runs the hook set by setCopyPieceHook, if any; each backend's copyPiece
// calls it first.
void runCopyPieceHook();
} // namespace detail

} // namespace dromlet::host
