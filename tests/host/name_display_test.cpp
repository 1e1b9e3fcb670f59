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
        // Their neighbours are ordinary characters: a zero-width joiner, the
        // dagger, an Arabic comma, and the word joiner.
        {"\xe2\x80\x8d\xe2\x80\xa0\xd8\x8c\xe2\x81\xa0", "\xe2\x80\x8d\xe2\x80\xa0\xd8\x8c\xe2\x81\xa0"},
        // Bytes that are not UTF-8 (cp1251 letters) stay.
        {"\xd4\xe0\xe9\xeb", "\xd4\xe0\xe9\xeb"},
    };
    for (const Shown& c : cases) {
        EXPECT_EQ(host::escapeControls(c.text), c.shown) << c.shown;
        // What is shown is shown as itself.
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
