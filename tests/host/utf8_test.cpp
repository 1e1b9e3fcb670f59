// The one UTF-8 reader behind shown names, table widths, JSON and the
// Windows comparison of names: well-formed characters only.

#include "host/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dromlet {
namespace {

TEST(Utf8, DecodesWellFormedCharactersOnly)
{
    struct Case {
        std::string bytes;
        char32_t code;  // 0 with length 0: not well-formed
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"A", U'A', 1},
        {"\x7f", 0x7F, 1},
        {"\xc3\xa9", 0xE9, 2},
        {"\xd0\xa4", 0x424, 2},
        {"\xe2\x80\xae", 0x202E, 3},
        {"\xef\xbf\xbd", 0xFFFD, 3},
        {"\xf0\x9f\x93\xa6", 0x1F4E6, 4},
        {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
        {"\x80", 0, 0},                  // a continuation byte alone
        {"\xc3", 0, 0},                  // cut off by the end
        {"\xe2\x80", 0, 0},
        {"\xc3(", 0, 0},                 // a lead byte without its continuation
        {"\xc0\xaf", 0, 0},              // overlong forms
        {"\xe0\x80\xaf", 0, 0},
        {"\xf0\x80\x80\xaf", 0, 0},
        {"\xed\xa0\x80", 0, 0},          // a surrogate
        {"\xf4\x90\x80\x80", 0, 0},      // beyond U+10FFFF
        {"\xf8\x88\x80\x80\x80", 0, 0},  // five bytes
        {"\xd4\xe0", 0, 0},              // cp1251 letters
    };
    for (const Case& c : cases) {
        const auto character = host::decodeUtf8(c.bytes, 0);
        EXPECT_EQ(character.has_value(), c.length != 0) << testing::PrintToString(c.bytes);
        if (!character) continue;
        EXPECT_EQ(character->code, c.code) << testing::PrintToString(c.bytes);
        EXPECT_EQ(character->length, c.length) << testing::PrintToString(c.bytes);
        EXPECT_EQ(host::isValidUtf8(c.bytes), c.length == c.bytes.size()) << testing::PrintToString(c.bytes);
        std::string encoded;
        host::appendUtf8(encoded, character->code);
        EXPECT_EQ(encoded, c.bytes.substr(0, c.length)) << testing::PrintToString(c.bytes);
    }
    // Decoding starts where it is asked to.
    EXPECT_EQ(host::decodeUtf8("caf\xc3\xa9", 3)->code, 0xE9u);
    EXPECT_FALSE(host::decodeUtf8("caf\xc3\xa9", 4));
    EXPECT_TRUE(host::isValidUtf8("caf\xc3\xa9 \xd0\xa4"));
    EXPECT_FALSE(host::isValidUtf8("caf\xc3\xa9 \xd4\xe0"));
}

} // namespace
} // namespace dromlet
