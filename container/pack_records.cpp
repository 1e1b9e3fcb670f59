#include "container/pack_records.h"

#include "container/member_record.h"
#include "container/messages.h"
#include "host/io_error.h"
#include "host/path_safety.h"

#include <limits>

namespace dromlet {
namespace {

bool fitsSizeField(std::uint64_t size)
{
    return size <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
}

} // namespace

// One look at each row, without opening it: for many small members the opens
// would cost as much as the pack.
PackRecords::PackRecords(host::SourceFolder& folder, const std::string& container, const FileList& list)
    : folder_(folder)
{
    fillSignature(record_);
    keys_.reserve(static_cast<std::size_t>(list.count()));
    bool checking = true;
    for (int i = 1; i < list.count(); ++i) {
        const std::string row = list.row(i);
        if (!ownRow_ && row.find('\\') == std::string::npos && folder.isEntry(row, container)) {
            ownRow_ = i;
            if (checking) namesChecked_ = i + 1;
            continue;
        }
        const std::optional<std::uint64_t> size = folder.regularFileSize(row);
        if (size) total_ += *size;
        if (!checking) continue;
        if (!size || !fitsSizeField(*size)) {
            checking = false;
            continue;
        }
        stop_ = addName(row);
        if (stop_) break;
        namesChecked_ = i + 1;
    }
}

std::optional<std::string> PackRecords::fillMember(int row, const std::string& name, std::uint64_t size)
{
    if (!fitsSizeField(size)) return messages::tooLarge(name);
    if (row >= namesChecked_) {
        if (auto problem = addName(name)) return problem;
    }
    dromlet::fillMember(record_, name, static_cast<std::int32_t>(size));
    return std::nullopt;
}

// Throws for a name that cannot be stored at all; returns the message for one
// that would come back under another name or not at all, nothing for one that
// is fine.
std::optional<std::string> PackRecords::addName(const std::string& name)
{
    // Only a POSIX name holds "\": every reader splits the name there, and
    // joined to the folder it would name another file.
    if (name.find('\\') != std::string::npos)
        throw host::IoError(host::kErrPathNotFound).concerning(folder_.pathOf(name));
    if (name.size() > kLongestStoredName) return messages::nameTooLong(name);
    // Windows keeps one file of names it takes as one: unpacking there would
    // lose the other.
    if (!keys_.insert(host::windowsNameKey(name)).second) return messages::sameStoredName(name);
    return std::nullopt;
}

} // namespace dromlet
