/*
 * Checks how a path is split into name and extension, and how text is copied into a record's
 * fixed-width fields. One table of paths drives the three split functions, each given the whole
 * path. The copy tests write into a fresh header, then read it back.
 */
#include "container/fir_entry_header.h"
#include "container/name_split.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dromlet {
namespace {

struct SplitCase {
    const char* path;
    const char* nameAndExt;
    // Empty when no dot follows the last backslash, or when the only one comes right after it.
    const char* name;
    // What follows the last dot of the whole path, folders included; with no dot, the whole path.
    const char* ext;
};

// GoogleTest finds this by argument lookup and shows the path for a failing case instead of the
// struct's raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << '"' << c.path << '"';
}

class NameSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(NameSplit, GivesThePiecesTheContainerStores)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(GetFileNameAndExt(c.path), c.nameAndExt);
    EXPECT_EQ(GetFileName(c.path), c.name);
    EXPECT_EQ(GetExt(c.path), c.ext);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NameSplit,
    testing::Values(SplitCase{R"(C:\fw\out\boot.img)", "boot.img", "boot", "img"},
                    SplitCase{"archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
                    SplitCase{"phone.fir", "phone.fir", "phone", "fir"},
                    SplitCase{R"(C:\fw\x.)", "x.", "x", ""},
                    SplitCase{R"(C:\fw\.config)", ".config", "", "config"},
                    SplitCase{R"(C:\fw\image)", "image", "", R"(C:\fw\image)"},
                    SplitCase{R"(C:\fw\rel1.2\readme)", "readme", "", R"(2\readme)"},
                    SplitCase{R"(C:\fw\)", "", "", R"(C:\fw\)"},
                    // A member path carries a doubled backslash in front of the name.
                    SplitCase{R"(C:\fw\\boot.img)", "boot.img", "boot", "img"},
                    SplitCase{R"(C:\fw\rel1.2\\readme)", "readme", "", R"(2\\readme)"},
                    // Only "\" separates: "/" and ":" are ordinary characters.
                    SplitCase{"/home/u/fw/a.bin", "/home/u/fw/a.bin", "/home/u/fw/a", "bin"},
                    SplitCase{"", "", "", ""}));

TEST(CopyToArray, CopiesTheTextAndLeavesTheRestOfTheField)
{
    FirEntryHeader header;
    // The explicit length 9 takes in the NUL, which a view made from the bare literal would drop.
    CopyToArray(std::string_view("Resource\0", 9), header.kind());
    CopyToArray(std::string_view("Bank\0", 5), header.kind());
    // The second copy replaces five bytes, "Resou" by "Bank" and its NUL, so "rce" stays behind;
    // the text ends at the first NUL.
    EXPECT_EQ(std::string(header.kind().data(), 10), std::string("Bank\0rce\0\0", 10));
    EXPECT_EQ(header.kindText(), "Bank");
}

TEST(CopyToArray, CutsALongTextAtTheFieldWidth)
{
    FirEntryHeader header;
    const std::string longText(40, 'x');
    CopyToArray(longText, header.ident());
    // Of 40 characters 32 fit, leaving no room for a NUL, so the field's width ends the text.
    EXPECT_EQ(header.identText(), std::string(32, 'x'));
    // The neighbouring field is untouched.
    EXPECT_EQ(header.fileName()[0], '\0');
}

} // namespace
} // namespace dromlet
