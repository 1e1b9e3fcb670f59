#include "container/member_record.h"

#include "container/name_split.h"

#include <string_view>

namespace dromlet {

using namespace std::string_view_literals;

void fillSignature(FirEntryHeader& record)
{
    record.setSize(0);
    record.setReserved(0);
    CopyToArray("Header\0"sv, record.kind());
    CopyToArray("FirFileSignature\0"sv, record.ident());
    CopyToArray("--\0"sv, record.fileName());
}

// The row is a bare entry name without "\" (the packer refuses others), so
// splitting it gives the pieces that splitting its full path would: its own
// extension, or, without a dot, none of its own (Compat: such a member then
// gets no `Kind` and is stored under its name).
void fillMember(FirEntryHeader& record, const std::string& row, std::int32_t size)
{
    record.setSize(size);
    record.setReserved(0);
    if (row.find('.') == std::string::npos) {
        CopyToArray(row + '\0', record.ident());
        CopyToArray(row + '\0', record.fileName());
        return;
    }
    const std::string ext = GetExt(row);
    if (ext == "img") CopyToArray("Bank\0"sv, record.kind());
    if (ext == "exe") CopyToArray("Exe\0"sv, record.kind());
    if (ext == "ini") CopyToArray("Resource\0"sv, record.kind());
    const std::string base = GetFileName(row);
    CopyToArray(base + ext + '\0', record.ident());
    CopyToArray(base + '.' + ext + '\0', record.fileName());
}

bool isSignature(const FirEntryHeader& record)
{
    return record.size() == 0 && record.kindText() == "Header" && record.identText() == "FirFileSignature" &&
           record.fileNameText() == "--";
}

} // namespace dromlet
