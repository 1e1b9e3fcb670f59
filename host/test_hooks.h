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

// `hook` runs at the start of every read of an open file, on the thread
// reading, with the path the file's errors name, until it is replaced or
// cleared (null): a test can change a file between its open and its bytes
// being read. Set it only while no other thread reads.
void setReadHook(std::function<void(const std::string& path)> hook);

// The folder `folder` (a path text ending in its separator, as a search's
// pattern begins) is listed as the root of a drive is, without "." and "..",
// until another is set or it is cleared (empty): POSIX has no such folder.
void setListedAsDriveRoot(std::string folder);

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
// Runs the hook set by setReadHook, if any; each backend's reads call it
// first.
void runReadHook(const std::string& path);
// Whether the searches of `folder` leave out "." and ".." (setListedAsDriveRoot).
bool listedAsDriveRoot(const std::string& folder);
} // namespace detail

} // namespace dromlet::host
