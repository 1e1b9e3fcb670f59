#pragma once

// Knobs that tests turn on the host layer. The product never calls the
// setters; the backends consult what they set.

#include <functional>
#include <string>

namespace dromlet::host {

// `hook` runs at the start of every copyPiece until it is replaced or cleared
// (null), so a test can stand in a slow file without the product waiting
// anywhere.
void setCopyPieceHook(std::function<void()> hook);

// True makes replacements use named temporary files even where the file
// system offers unnamed ones, as on a file system without them. Every
// temporary file is a named one on Windows, where this does nothing.
void setNamedTemporariesOnly(bool named);

// `fails` is asked, with the path errors name, before every flush of a
// replacement's data or of a folder (and of a flush in common, for each file
// in it), until it is replaced or cleared (null): true makes that flush fail
// as the disk's write error would ("I/O error 5" on POSIX).
void setFlushFailure(std::function<bool(const std::string& path)> fails);

namespace detail {
// Whether the hook set by setFlushFailure makes the flush of `path` fail.
bool flushFails(const std::string& path);

// Runs the hook set by setCopyPieceHook, if any; each backend's copyPiece
// calls it first.
void runCopyPieceHook();
} // namespace detail

} // namespace dromlet::host
