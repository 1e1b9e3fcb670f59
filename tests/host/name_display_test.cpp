// Names as they are shown: what acts rather than shows is escaped byte by
// byte, everything else is kept as it is.

#include "host/name_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dromlet {
namespace {

struct Shown {
    std::string text;
    std::string shown;
};

TEST(NameDisplay, ControlsDirectionMarksAndSeparatorsAreEscapedByteByByte)
{
    const std::vector<Shown> cases = {
        {"plain name.txt", "plain name.txt"},
        {"a\tb\x1b\x7f\\c\xc3\xa9", "a\\x09b\\x1B\\x7F\\c\xc3\xa9"},
        {"line\nbreak", "line\\x0Abreak"},
        // C1 as UTF-8 and as a lone byte; NBSP and a lead byte cut off at the
        // end are no controls.
        {"\xc2\x85|\xc2\xa0|\x85|\xc2", "\\xC2\\x85|\xc2\xa0|\\x85|\xc2"},
        // The direction controls: LRM, RLM, the embeddings and overrides,
        // the isolates, and the Arabic letter mark.
        {"evil\xe2\x80\xaetxt.exe", "evil\\xE2\\x80\\xAEtxt.exe"},
        {"\xe2\x80\x8e\xe2\x80\x8f", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},
        {"\xe2\x80\xaa\xe2\x80\xac", "\\xE2\\x80\\xAA\\xE2\\x80\\xAC"},
        {"iso\xe2\x81\xa6\xe2\x81\xa9", "iso\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
        {"alm\xd8\x9c", "alm\\xD8\\x9C"},
        // The line and paragraph separators.
        {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\xE2\\x80\\xA8ps\\xE2\\x80\\xA9"},
        // Their neighbours are ordinary characters: the dagger, an Arabic
        // comma.
        {"\xe2\x80\xa0\xd8\x8c", "\xe2\x80\xa0\xd8\x8c"},
        // Bytes that are not UTF-8 (cp1251 letters) stay.
        {"\xd4\xe0\xe9\xeb", "\xd4\xe0\xe9\xeb"},
    };
    for (const Shown& c : cases) {
        EXPECT_EQ(host::escapeControls(c.text), c.shown) << c.shown;
        // What is shown is shown as itself.
        EXPECT_EQ(host::escapeControls(c.shown), c.shown) << c.shown;
    }
}

// Characters that show nothing: two names that differ only in them would
// look alike. Variation selectors choose how the character before them looks
// and stay.
TEST(NameDisplay, InvisibleCharactersAreEscapedByteByByte)
{
    const std::vector<Shown> cases = {
        // "report.pdf" with a zero-width space after it.
        {"report.pdf\u200B", "report.pdf\\xE2\\x80\\x8B"},
        // The zero-width non-joiner and joiner, the word joiner and the
        // invisible plus, the soft hyphen, the grapheme joiner.
        {"a\u200Cb\u200Dc", "a\\xE2\\x80\\x8Cb\\xE2\\x80\\x8Dc"},
        {"\u2060\u2064", "\\xE2\\x81\\xA0\\xE2\\x81\\xA4"},
        {"soft\u00ADhyphen\u034F", "soft\\xC2\\xADhyphen\\xCD\\x8F"},
        // The Hangul fillers, the Mongolian vowel separator, the byte order
        // mark.
        {"\u115F\u1160\u3164\uFFA0", "\\xE1\\x85\\x9F\\xE1\\x85\\xA0\\xE3\\x85\\xA4\\xEF\\xBE\\xA0"},
        {"\u180E\uFEFFx", "\\xE1\\xA0\\x8E\\xEF\\xBB\\xBFx"},
        // Tag characters, the first and the last.
        {"t\U000E0001\U000E007F", "t\\xF3\\xA0\\x80\\x81\\xF3\\xA0\\x81\\xBF"},
        // Kept: variation selectors (an emoji's, an ideograph's, Mongolian's),
        // and neighbours of what is escaped: the hyphen U+2010, the figure
        // space, the Hangul letter after the filler, the half-width mark
        // before the half-width filler, the selector after the tags' block.
        {"\u2764\uFE0F\u845B\U000E0100\u1820\u180B", "\u2764\uFE0F\u845B\U000E0100\u1820\u180B"},
        {"\u2010\u2007\u3165\uFF9F\U000E0100", "\u2010\u2007\u3165\uFF9F\U000E0100"},
    };
    for (const Shown& c : cases) {
        EXPECT_EQ(host::escapeControls(c.text), c.shown) << c.shown;
        EXPECT_EQ(host::escapeControls(c.shown), c.shown) << c.shown;
    }
}

#ifndef _WIN32
// Names here are taken as UTF-8, as the terminal and the window take them.
TEST(NameDisplay, HostNamesAreEscapedAsUtf8)
{
    EXPECT_EQ(host::escapeName("evil\xe2\x80\xaetxt.exe\n"), "evil\\xE2\\x80\\xAEtxt.exe\\x0A");
    EXPECT_EQ(host::escapeName("caf\xc3\xa9"), "caf\xc3\xa9");
}
#endif

} // namespace
} // namespace dromlet
