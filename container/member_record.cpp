#include "container/member_record.h"

#include "container/name_split.h"

#include <string_view>

namespace dromlet {

using namespace std::string_view_literals;

void fillSignature(FirEntryHeader& header)
{
    header.setSize(0);
    header.setReserved(0);
    CopyToArray("Header\0"sv, header.kind());
    CopyToArray("FirFileSignature\0"sv, header.ident());
    CopyToArray("--\0"sv, header.fileName());
}

// The row is a bare entry name without "\" (the packer refuses others), so
// splitting it gives the pieces that splitting its full path would: its own
// extension, or, without a dot, none of its own (Compat: such a member then
// gets no `Kind` and is stored under its name).
void fillMember(FirEntryHeader& header, const std::string& row, std::int32_t size)
{
    header.setSize(size);
    header.setReserved(0);
    if (row.find('.') == std::string::npos) {
        CopyToArray(row + '\0', header.ident());
        CopyToArray(row + '\0', header.fileName());
        return;
    }
    const std::string ext = GetExt(row);
    if (ext == "img") CopyToArray("Bank\0"sv, header.kind());
    if (ext == "exe") CopyToArray("Exe\0"sv, header.kind());
    if (ext == "ini") CopyToArray("Resource\0"sv, header.kind());
    const std::string base = GetFileName(row);
    CopyToArray(base + ext + '\0', header.ident());
    CopyToArray(base + '.' + ext + '\0', header.fileName());
}

bool isSignature(const FirEntryHeader& header)
{
    return header.size() == 0 && header.kindText() == "Header" && header.identText() == "FirFileSignature" &&
           header.fileNameText() == "--";
}

} // namespace dromlet
