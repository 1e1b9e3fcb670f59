// What a member's record holds for a path into a subfolder: `FileName` the
// whole path, `Ident` and `Kind` what the member's own name alone gives, so
// that no dot of a folder lends the member an extension.

#include "container/fir_entry_header.h"
#include "container/member_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace dromlet {
namespace {

struct PathCase {
    const char* path;
    const char* ident;
    const char* kind;  // "Header" where the signature's text is carried over
};

TEST(FillMember, IdentAndKindComeFromTheOwnNameFileNameIsThePath)
{
    const PathCase cases[] = {
        {"sub\\deeper\\d.img", "dimg", "Bank"},
        {"rel1.2\\readme", "readme", "Header"},
        {".git\\config", "config", "Header"},
        {"a.b\\c.ini", "cini", "Resource"},
        {"sub\\.profile", "profile", "Header"},
        {"x\\y.", "y", "Header"},
        {"tools.v2\\run.exe", "runexe", "Exe"},
        {"a.img\\b.c\\notes", "notes", "Header"},
        {"dir\\archive.tar.gz", "archive.targz", "Header"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        FirEntryHeader fromPath;
        fillSignature(fromPath);
        fillMember(fromPath, c.path, 7);
        EXPECT_EQ(fromPath.fileNameText(), c.path);
        EXPECT_EQ(fromPath.identText(), c.ident);
        EXPECT_EQ(fromPath.kindText(), c.kind);
        EXPECT_EQ(fromPath.size(), 7);

        // The own name alone, as a flat folder stores it, fills Ident and
        // Kind with the very same bytes.
        const std::string path = c.path;
        FirEntryHeader fromOwnName;
        fillSignature(fromOwnName);
        fillMember(fromOwnName, path.substr(path.rfind('\\') + 1), 7);
        EXPECT_EQ(std::memcmp(fromPath.data() + fir_layout::kKindOffset, fromOwnName.data() + fir_layout::kKindOffset,
                              fir_layout::kKindWidth + fir_layout::kIdentWidth),
                  0);
    }
}

} // namespace
} // namespace dromlet
