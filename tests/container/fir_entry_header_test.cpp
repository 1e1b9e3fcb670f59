/*
 * Pins the byte layout of a record header: little-endian integers first, then three fixed-width
 * text fields.
 */
#include "container/fir_entry_header.h"

#include <gtest/gtest.h>

namespace dromlet {
namespace {

TEST(FirEntryHeader, StoresSizeLittleEndianAtTheStart)
{
    FirEntryHeader header;
    // Four different bytes, so a swapped order would show.
    header.setSize(0x01020304);
    header.setReserved(-1);
    const std::string bytes(header.data(), 8);
    EXPECT_EQ(bytes, std::string("\x04\x03\x02\x01\xff\xff\xff\xff", 8));
    EXPECT_EQ(header.size(), 0x01020304);

    header.setSize(-2);
    EXPECT_EQ(header.size(), -2);
}

TEST(FirEntryHeader, FieldsLieAtTheirOffsets)
{
    FirEntryHeader header;
    EXPECT_EQ(header.kind().data() - header.data(), 8);
    EXPECT_EQ(header.kind().size(), 32u);
    EXPECT_EQ(header.ident().data() - header.data(), 40);
    EXPECT_EQ(header.ident().size(), 32u);
    // 8 + 32 + 32 = 72; with its 80 bytes the header's fields end at 152.
    EXPECT_EQ(header.fileName().data() - header.data(), 72);
    EXPECT_EQ(header.fileName().size(), 80u);
}

TEST(FirEntryHeader, ReadsATextFieldUpToItsFirstNulOrWhole)
{
    FirEntryHeader header;
    // The explicit length 5 carries the NUL and "cd" into the field.
    CopyToArray(std::string_view("ab\0cd", 5), header.kind());
    EXPECT_EQ(header.kindText(), "ab");
    // Fills all 80 bytes, leaving no NUL to stop at.
    CopyToArray(std::string(80, 'n'), header.fileName());
    EXPECT_EQ(header.fileNameText(), std::string(80, 'n'));
}

} // namespace
} // namespace dromlet
