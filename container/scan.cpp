#include "container/engine.h"
#include "host/file_system.h"

namespace dromlet {
namespace {

bool startsWithDot(const std::string& name)
{
    return !name.empty() && name.front() == '.';
}

} // namespace

void ScanDir(const std::string& folder, FileList& list, const Feedback& feedback)
{
    host::DirEntry entry;
    const auto search = host::findFirst(folder + "*.*", entry);
    if (!search) return;
    // The first entry is never descended into: in an ordinary folder it is
    // ".", and at the root of a drive it is left as a row of its own.
    if (!startsWithDot(entry.name)) list.append(entry.name);
    while (search->next(entry)) {
        if (feedback.shouldStop()) return;
        if (entry.isDirectory() && !startsWithDot(entry.name))
            ScanDir(folder + entry.name + "\\", list, feedback);
        else
            list.append(entry.name);
    }
}

} // namespace dromlet
