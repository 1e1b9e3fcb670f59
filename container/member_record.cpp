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

// `Ident` and `Kind` come from the member's own name, its last step, split
// as a bare name is: its own extension, or, without a dot, none of its own
// (Compat: such a member then gets no `Kind` and its `Ident` is its name).
// The dots of its folders never count. `FileName` is the whole row.
void fillMember(FirEntryHeader& record, const std::string& row, std::int32_t size)
{
    record.setSize(size);
    record.setReserved(0);
    const std::string own = GetFileNameAndExt(row);
    if (own.find('.') == std::string::npos) {
        CopyToArray(own + '\0', record.ident());
        CopyToArray(row + '\0', record.fileName());
        return;
    }
    const std::string ext = GetExt(own);
    if (ext == "img") CopyToArray("Bank\0"sv, record.kind());
    if (ext == "exe") CopyToArray("Exe\0"sv, record.kind());
    if (ext == "ini") CopyToArray("Resource\0"sv, record.kind());
    CopyToArray(GetFileName(own) + ext + '\0', record.ident());
    CopyToArray(row + '\0', record.fileName());
}

bool isSignature(const FirEntryHeader& record)
{
    return record.size() == 0 && record.kindText() == "Header" && record.identText() == "FirFileSignature" &&
           record.fileNameText() == "--";
}

} // namespace dromlet
