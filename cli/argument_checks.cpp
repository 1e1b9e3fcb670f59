/*
 * Checks path arguments against the file system and returns the fault to print, or nullopt when
 * the check finds none. The checks rest on three helpers: pathExists and isFolder ask the host,
 * while folderPart cuts the path as text without looking at the disk. A path the host refuses to
 * look at counts as existing but not as a folder. No state is kept between calls, so the work must
 * still cope with a path that changes after its check.
 */
#include "cli/argument_checks.h"

#include "container/fir_entry_header.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/record_reader.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "text/text.h"

#ifdef _WIN32
#include "host/wide_names_win32.h"

#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#endif

#include <memory>

namespace dromlet::cli {
namespace {

// The same values as the constants of these names in cli/main.cpp, where refused() passes a
// fault's status on as the exit status.
constexpr int kExitStopped = 1;
constexpr int kExitError = 2;

bool isSeparator(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

} // namespace

// Whether `path` names a folder (a link followed).
bool isFolder(const std::string& path)
{
#ifdef _WIN32
    const std::optional<std::wstring> wide = host::widePath(path);
    if (!wide) return false;
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

bool pathExists(const std::string& path)
{
#ifdef _WIN32
    const std::optional<std::wstring> wide = host::widePath(path);
    if (!wide) return true;
    if (::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
#else
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return true;
    // Only these two errors count as absence. ENOTDIR means that a step before the last is a file,
    // as in a.txt/b.
    return errno != ENOENT && errno != ENOTDIR;
#endif
}

std::string folderPart(const std::string& path)
{
    // `last` stops just past the last separator, and `end` before the whole run of separators:
    // "a//b" gives last 3 and end 1, so "a". A path ending in a separator, "sub/", gives "sub".
    std::size_t last = path.size();
    while (last > 0 && !isSeparator(path[last - 1])) --last;
    if (last == 0) return {};
    std::size_t end = last - 1;
    while (end > 0 && isSeparator(path[end - 1])) --end;
    return end == 0 ? path.substr(0, 1) : path.substr(0, end);
}

std::optional<ArgumentFault> containerFault(const std::string& container)
{
    if (!pathExists(container)) return ArgumentFault{container, text::tr("File does not exist"), kExitError};
    if (isFolder(container)) return folderAsContainer(container);
#ifndef _WIN32
    // What is no file at all is said as what it is.
    struct stat status {};
    // This comes before the open below, since opening a FIFO for reading normally waits for a
    // writer.
    if (::stat(container.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        const char* what = S_ISFIFO(status.st_mode)   ? text::marked("Is a FIFO, not a container")
                           : S_ISSOCK(status.st_mode) ? text::marked("Is a socket, not a container")
                                                      : text::marked("Is a device file, not a container");
        return ArgumentFault{container, text::tr(what), kExitError};
    }
#endif
    std::unique_ptr<host::File> file;
    try {
        file = host::openForReading(container);
    } catch (const host::IoError&) {
        return std::nullopt;
    }
    FirEntryHeader first{};
    RecordReader reader(*file);
    bool signature = false;
    try {
        // When no record comes, as from a 0-byte file, the && leaves `first` unexamined.
        signature = reader.next(first) == RecordReader::Status::Record && isSignature(first);
    } catch (const host::IoError&) {
        return std::nullopt;
    }
    if (signature) return std::nullopt;
    return ArgumentFault{container, text::tr(messages::kNotAContainer), kExitStopped};
}

std::optional<ArgumentFault> missingFolder(const std::string& folder)
{
    if (!pathExists(folder)) return ArgumentFault{folder, text::tr("Folder does not exist"), kExitError};
    return fileAsFolder(folder);
}

std::optional<ArgumentFault> fileAsFolder(const std::string& folder)
{
    // A folder to be made is made in the nearest one that is there: a file
    // in its place is named.
    if (!pathExists(folder)) {
        const std::string above = folderPart(folder);
        // Each step up works on a shorter path: new/sub, then new, then an empty part, which ends
        // the climb without a fault. "/" is its own folder part, so the equality test stops the
        // recursion there.
        return above.empty() || above == folder ? std::nullopt : fileAsFolder(above);
    }
    // A path the host could not even name, or one that cannot be looked at,
    // meets its own error in the work.
    if (isFolder(folder)) return std::nullopt;
#ifndef _WIN32
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return std::nullopt;
#endif
    return ArgumentFault{folder, text::tr("Not a folder"), kExitError};
}

std::optional<ArgumentFault> folderAsContainer(const std::string& container)
{
    if (!isFolder(container)) return std::nullopt;
    return ArgumentFault{container, text::tr("Is a folder, not a container"), kExitError};
}

std::optional<ArgumentFault> missingFolderOfNewFile(const std::string& file)
{
    const std::string folder = folderPart(file);
    // A bare name such as x.fir goes into the current folder, which needs no check.
    if (folder.empty()) return std::nullopt;
    return missingFolder(folder);
}

} // namespace dromlet::cli
