#pragma once

// The file operations the engine needs, behind one interface. The build picks
// the backend: on POSIX file_posix.cpp, replacement_posix.cpp,
// dir_search_posix.cpp and copy_posix.cpp; on Windows file_system_win32.cpp
// and copy_win32.cpp.
//
// Paths are the system's 8-bit texts with "\" as the separator; a backend
// turns them into what its OS expects right before the call.
//
// Failures: every function that can fail throws IoError with a Windows error
// code (see io_error.h), except where a comment says otherwise. Short counts
// are not errors: the caller sees them and reports them itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace dromlet::host {

// Identifies a file on its volume, so that two paths naming the same file
// can be told apart from two files of the same name.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileId&) const = default;
};

// An open file. The destructor closes it and ignores errors; close() reports
// them.
class File {
public:
    virtual ~File() = default;

    // Reads up to `count` bytes at the current position. Returns fewer only
    // at the end of the file.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;

    // Writes `count` bytes at the current position. Returns fewer when the
    // disk or the quota is full.
    virtual std::size_t write(const void* buffer, std::size_t count) = 0;

    // Length in bytes.
    virtual std::uint64_t size() = 0;

    // Moves the position to `offset` bytes from the start.
    virtual void seek(std::uint64_t offset) = 0;

    virtual FileId id() = 0;

    // Releases the handle. Safe to call twice.
    virtual void close() = 0;
};

// What one copyPiece moved.
struct PieceCopied {
    std::size_t read = 0;
    std::size_t written = 0;
};

// Moves the next `count` bytes of `from` (count <= buffer.size()) to the end
// of `to`, advancing both positions, with the outcome of
// from.read(buffer, count) followed, when all `count` bytes were read, by
// to.write(buffer, count): the same bytes, the same counts, the same errors.
// When `from` ends early, `to` is left as it was and `written` is 0; a full
// disk makes `written` short.
//
// The POSIX backend lets the kernel move the bytes between two files (splice
// through a pipe, else copy_file_range), which spares the copy through user
// memory, and uses `buffer` only where the kernel refuses. The Win32 backend
// reads and writes through `buffer`.
PieceCopied copyPiece(File& from, File& to, std::size_t count, std::span<char> buffer);

// Tests: `hook` runs at the start of every copyPiece until it is replaced or
// cleared (null), so a test can stand in a slow file without the product
// waiting anywhere.
void setCopyPieceHook(std::function<void()> hook);

namespace detail {
// Runs the hook set above, if any; each backend's copyPiece calls it first.
void runCopyPieceHook();
} // namespace detail

// Opens an existing regular file for reading and writing, shared with others
// for both. A read-only file, a folder or a device is refused with
// "File access denied".
std::unique_ptr<File> openExisting(const std::string& path);

// Opens an existing regular file for reading only, for a look that changes
// nothing (a read-only file is fine here).
std::unique_ptr<File> openForReading(const std::string& path);

// Creates a file, or truncates an existing one, for reading and writing. An
// existing read-only file or a folder is refused with "File access denied".
std::unique_ptr<File> createAlways(const std::string& path);

// A file that takes the place of `target` only once it is complete: until
// commit() the data goes to a file without the target's name (a temporary
// file beside it, or on POSIX an unnamed one), so a failure, or the process
// being stopped, never leaves a torn file and never destroys the earlier one.
class Replacement {
public:
    // Drops the temporary file unless commit() succeeded.
    virtual ~Replacement() = default;

    virtual File& file() = 0;

    // Closes the file and gives it the target's name, in one step.
    virtual void commit() = 0;
};

// Starts a replacement of `target`. An existing read-only file or a folder of
// that name is refused with "File access denied"; a missing folder on the
// way gives "Invalid filename". Nothing is created when it throws.
std::unique_ptr<Replacement> createReplacement(const std::string& target);

inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrDirectory = 0x10;

struct DirEntry {
    std::string name;          // bare name, no folder part
    std::uint32_t attributes = 0;
    bool isDirectory() const { return (attributes & kAttrDirectory) != 0; }
};

// An open directory search. The destructor ends it.
class DirSearch {
public:
    virtual ~DirSearch() = default;
    // The next entry; false when there is none (or the search failed).
    virtual bool next(DirEntry& entry) = 0;
};

// Begins a search over `pattern` (a folder followed by a mask such as "*.*"),
// listing every entry whatever its attributes. Stores the first entry in
// `first`; returns nullptr, without throwing, when the folder cannot be
// listed or holds no match.
std::unique_ptr<DirSearch> findFirst(const std::string& pattern, DirEntry& first);

} // namespace dromlet::host
