#include "container/pack_records.h"

#include "container/messages.h"
#include "container/name_split.h"

#include <limits>
#include <string_view>

namespace dromlet {
namespace {

using namespace std::string_view_literals;

// Fills the member's record. `Kind` is set for three extensions only; for any
// other the field keeps the previous record's text. A member whose own name
// holds no dot is stored under that name: split, its path would lend it the
// folder's extension, or the whole folder path.
void fillMemberRecord(FirEntryHeader& header, const std::string& row, const std::string& path, std::int32_t size)
{
    header.setSize(size);
    header.setReserved(0);
    const std::string ext = GetExt(path);
    if (ext == "img") CopyToArray("Bank\0"sv, header.kind());
    if (ext == "exe") CopyToArray("Exe\0"sv, header.kind());
    if (ext == "ini") CopyToArray("Resource\0"sv, header.kind());
    if (row.find('.') == std::string::npos) {
        CopyToArray(row + '\0', header.ident());
        CopyToArray(row + '\0', header.fileName());
        return;
    }
    const std::string base = GetFileName(path);
    CopyToArray(base + ext + '\0', header.ident());
    CopyToArray(base + '.' + ext + '\0', header.fileName());
}

} // namespace

PackRecords::PackRecords()
{
    header_.setSize(0);
    header_.setReserved(0);
    CopyToArray("Header\0"sv, header_.kind());
    CopyToArray("FirFileSignature\0"sv, header_.ident());
    CopyToArray("--\0"sv, header_.fileName());
}

std::optional<std::string> PackRecords::fillMember(const std::string& row, const std::string& path,
                                                   std::uint64_t size)
{
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return messages::tooLarge(row);
    // Filled in a copy: a member that stops the pack leaves the record as it was.
    FirEntryHeader next = header_;
    fillMemberRecord(next, row, path, static_cast<std::int32_t>(size));
    // Unpacking would give both the same file, the later one winning.
    if (!storedNames_.insert(next.fileNameText()).second) return messages::sameStoredName(next.fileNameText());
    header_ = next;
    return std::nullopt;
}

} // namespace dromlet
