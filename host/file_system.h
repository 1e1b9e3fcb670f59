#pragma once

// The file operations the engine needs, behind one interface. The build picks
// the backend, one file per concern on each side: file_*.cpp (open files),
// replacement_*.cpp (replacement files and folders written into),
// dir_search_*.cpp (directory search) and copy_*.cpp, with * posix or win32.
// What a test may change in them is in test_hooks.h; what an interrupt
// does to their temporary files, in interrupts.h.
//
// Paths are the host's own, as 8-bit texts (path_syntax.h); the Windows
// backend turns them into wide ones right before the call.
//
// Failures: every function that can fail throws IoError with a Windows error
// code (see io_error.h), except where a comment says otherwise. Short counts
// are not errors: the caller sees them and reports them itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace dromlet::host {

// What tells one version of a file's contents from another, as the open
// file gives it: its length and the times of its last modification and of
// its last change (of the contents or of what the system keeps about the
// file). The times are the system's own units, only ever compared.
struct FileVersion {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    friend bool operator==(const FileVersion&, const FileVersion&) = default;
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

    // Releases the handle. Safe to call twice.
    virtual void close() = 0;

    // The version the file had when it was opened, as the open file gave it
    // right then (its size is the one size() gave before any write). A file
    // made empty here gives size 0 and no times.
    virtual FileVersion openedVersion() = 0;

    // The version the file has now, asked of the open file.
    virtual FileVersion version() = 0;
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

// Opens an existing regular file for reading only, shared with others for
// reading and writing; a read-only file is fine. A folder or a device is
// refused with "File access denied".
std::unique_ptr<File> openForReading(const std::string& path);

// As openForReading, except that a link as the last step of `path` (on
// Windows any reparse point) is not followed: nothing is returned for it. For
// a file the program keeps under a name of its own in a folder others may
// write to, whose link would show another file's contents.
std::unique_ptr<File> openForReadingUnlessLink(const std::string& path);

// The length of the regular file at `path` (a link followed), by one look
// at it without opening it; nothing when there is none or it cannot be
// looked at. Never throws.
std::optional<std::uint64_t> regularFileSize(const std::string& path);

// Creates a file, or truncates an existing one, for reading and writing. An
// existing read-only file or a folder is refused with "File access denied".
std::unique_ptr<File> createAlways(const std::string& path);

// A file that takes the place of its target only once it is complete: until
// commit() the data goes to a file without the target's name (a temporary
// file beside it, or on POSIX an unnamed one), so a failure, or the process
// being stopped, never leaves a torn file and never destroys the earlier one.
// The new file keeps the earlier one's permission bits, and its owner and
// group where the process may set them.
//
// Only the null device ("/dev/null", "NUL") is written directly. Where no
// temporary file can be made beside the target (a folder this user may not
// write), the replacement is refused with "File access denied" naming the
// target: a file is never rewritten where it stands.
//
// Durable before named: while durableWrites() holds (the default), the data
// reach the disk before the file takes its name, and the name itself before
// the work that made it says it is done, so that a power cut right after
// never leaves an empty or torn file under the name. A failed flush is a
// failed write: it throws, naming the target, and the earlier file stays.
class Replacement {
public:
    // Drops the temporary file unless commit() succeeded.
    virtual ~Replacement() = default;

    virtual File& file() = 0;

    // Flushes the data written so far to the disk without naming the file,
    // so that the flush can be done ahead, on another thread. Without
    // durable writes it does nothing.
    virtual void flush() = 0;

    // Whether what was written so far is on the disk, or need not be.
    virtual bool flushed() const = 0;

    // Closes the file and gives it the target's name, in one step, its data
    // flushed first unless flush() or flushTogether() did that since the
    // last write. A replacement of a target given by its path
    // (host::createReplacement) also flushes its folder, so that the name
    // is on the disk when this returns; the names given in a Folder are
    // flushed by Folder::flushNames().
    virtual void commit() = 0;
};

// Whether replacements flush their data, and folders their names (see
// Replacement); on until turned off, for scratch work where a crash does not
// matter (fir --no-sync). For the whole process.
void setDurableWrites(bool durable);
bool durableWrites();

// Flushes the data of `files` (replacements of this backend, not committed)
// together, at far less cost than one by one: on Linux one syncfs() for each
// file system they are on. Never throws: where the flush in common fails,
// none of them counts as flushed, and each commit() flushes its own file,
// failing in its own turn. The files are not named.
void flushTogether(std::span<Replacement* const> files) noexcept;

// Whether `name` (a bare name) is one that replacements write under until
// they are complete: never a member to pack. One left by a process that was
// killed is removed the next time a replacement is made in its folder, once
// no process writes it (while one does, it holds a lock on it; on Windows it
// holds it open).
bool isTemporaryFileName(const std::string& name);

// Starts a replacement of `target`, a path of the user's choosing: the
// folders on the way are opened by the system, and a link there is followed
// as the system follows one for an open by this user, and the file it leads
// to is replaced in its own folder (a missing one made there). On POSIX a
// link in a sticky folder that everyone may write is followed only when it
// is this user's own or the folder owner's (the rule of Linux's
// fs.protected_symlinks, whatever the system's setting): another user's
// there is refused with "File access denied", and neither it nor what it
// leads to is replaced. On Windows a reparse point at the target itself is
// refused, as below. Refused with
// "File access denied": an existing folder, a read-only file, a file this
// user may not write, and anything else that is not a regular file (a FIFO,
// a device) but the null device. A missing folder on the way gives "Invalid
// filename". Nothing is created when it throws.
std::unique_ptr<Replacement> createReplacement(const std::string& target);

// A folder that files are written into by names from outside (the members of
// a container). Every step of such a name is taken inside the folder without
// following a link (on Windows any reparse point): a name that steps through
// one is refused with "File access denied", so nothing lands outside the
// folder whatever links were planted in it. Each step is opened relative to
// the one before and checked on what was opened, and the file is made and
// given its name relative to the last folder so opened: a link put in the
// place of a step meanwhile is not followed either. A link that is itself
// the last step is never followed: on POSIX it is replaced; on Windows a
// symbolic link or junction there is refused with "File access denied", as a
// hidden or system file is (a file kept behind another kind of reparse
// point, by a cloud service say, is replaced like any file).
class Folder {
public:
    virtual ~Folder() = default;

    // As host::createReplacement, for `name` taken relative to the folder
    // ("\" and "/" separate its steps; empty and "." steps stay where they
    // are). A folder missing on the way is made, step by step under the same
    // rules (each made inside the one before, then opened and checked as an
    // existing step is). A step that exists and is not a folder (a file
    // written by an earlier member, say) gives "A file stands in the way of a
    // folder" (kErrNotAFolder) naming the whole path of `name`. On Windows a
    // missing folder whose name ends in a dot or a blank, which no Windows
    // path could reach, is not made: "Invalid filename". An earlier
    // file of that name may be refused by commit() rather than here (on
    // POSIX, where a new file needs no look at its name beforehand); either
    // way it stays as it was.
    virtual std::unique_ptr<Replacement> createReplacement(const std::string& name) = 0;

    // As createReplacement, except that no folder is made: where a folder on
    // the way is missing, nothing is made and nothing is returned. For work
    // done ahead of its turn on another thread, which must leave no folder
    // behind should the work stop before that turn. Any number of threads
    // may call it, and createReplacement, at once on one Folder.
    virtual std::unique_ptr<Replacement> createReplacementInExistingFolders(const std::string& name) = 0;

    // Flushes to the disk the names given so far by the replacements made
    // in it (at any depth) and the folders it made, itself included: after
    // it returns, a power cut leaves them all. Each folder that got a name
    // since the last call is flushed once. Without durable writes it does
    // nothing. A failure throws, naming the folder.
    virtual void flushNames() = 0;
};

// Opens the folder `path` (which may itself be a link). One that does not
// exist, or is not a folder, gives "Invalid filename".
std::unique_ptr<Folder> openFolder(const std::string& path);

// As openFolder, but a missing `path` is made first, with its missing
// parents: a path of the user's choosing, so links on the way are followed.
// A step that exists and is not a folder gives "Invalid filename" naming
// `path`; one that cannot be made, its error.
std::unique_ptr<Folder> openOrMakeFolder(const std::string& path);

// How many more files this process may hold open at once, as far as its
// limit tells (on POSIX the soft RLIMIT_NOFILE less the descriptors open
// now); nothing where there is no such limit to speak of. Never throws.
std::optional<std::uint64_t> filesLeftToOpen();

// Raises this process's soft limit of open files toward `more` beyond
// those open now, never past its hard limit, where it is lower: for
// work that holds many files open at once. A program started by
// openProgram() gets the limit the process started with. Never throws.
void allowOpenFiles(std::uint64_t more) noexcept;

// What tells one folder from another on this host: the device (volume) and
// the index of the folder itself, a link followed. Two paths with equal keys
// lead to the same folder.
struct FolderKey {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FolderKey&, const FolderKey&) = default;
};

// Throws the error that keeps the folder `folder` (ending in its separator)
// from being listed: "Invalid filename" for a missing one, "File access
// denied" for one that may not be read, and so on, naming `folder` without
// the separator. Returns its key when it can be listed.
FolderKey checkListable(const std::string& folder);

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
// listing every entry whatever its attributes. A link to a folder is listed
// with the directory bit, as the folder it leads to (Windows lists a folder
// link or junction so by itself); a link that leads nowhere is a plain
// entry. On Windows an entry whose name
// UTF-8 cannot hold (a lone surrogate) is listed with "?" for each such character
// and without the directory bit: nothing opens by that name ("Invalid
// filename"), so a pack stops on it by name. Stores the first entry in
// `first`; returns nullptr, without throwing, when the folder cannot be
// listed or holds no match.
std::unique_ptr<DirSearch> findFirst(const std::string& pattern, DirEntry& first);

} // namespace dromlet::host
