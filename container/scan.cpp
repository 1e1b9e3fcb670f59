#include "container/scan.h"

#include "container/io_boundary.h"
#include "host/file_system.h"
#include "host/path_syntax.h"

namespace dromlet {
namespace {

bool startsWithDot(const std::string& name)
{
    return !name.empty() && name.front() == '.';
}

// A folder whose name holds "\" (possible on POSIX only) is listed as a row
// instead: joined to its parent, its name would lead somewhere else, and the
// packer refuses the row by name.
bool descends(const host::DirEntry& entry)
{
    return entry.isDirectory() && !startsWithDot(entry.name) && entry.name.find('\\') == std::string::npos;
}

// ScanDir's walk, throwing what the host layer throws. False when stopped.
bool scan(const std::string& folder, FileList& list, const Feedback& feedback)
{
    host::DirEntry entry;
    const auto search = host::findFirst(folder + "*.*", entry);
    if (!search) return true;
    // The first entry is never descended into: in an ordinary folder it is
    // ".", and at the root of a drive it is left as a row of its own.
    if (!startsWithDot(entry.name)) list.append(entry.name);
    while (search->next(entry)) {
        if (feedback.shouldStop()) return false;
        if (!descends(entry))
            list.append(entry.name);
        else if (!scan(folder + entry.name + host::folderSeparator(), list, feedback))
            return false;
    }
    return true;
}

} // namespace

Result ScanDir(const std::string& folder, FileList& list, const Feedback& feedback)
{
    return ioErrorsAsResult([&] { return scan(folder, list, feedback) ? Result::done() : Result::interrupted(); });
}

std::string endingInSeparator(const std::string& folder, char separator)
{
    return !folder.empty() && folder.back() == separator ? folder : folder + separator;
}

std::string scanForPack(const std::string& folder, FileList& list, const Feedback& feedback)
{
    list.clear();
    const std::string scanned = endingInSeparator(folder, host::folderSeparator());
    if (feedback.scanning) feedback.scanning(scanned);
    // A folder that cannot be listed would scan to no rows and pack into an
    // empty container, as if it were an empty folder.
    host::checkListable(scanned);
    scan(scanned, list, feedback);
    return scanned;
}

} // namespace dromlet
