// Stored names between the bytes of a container and the UTF-8 names the
// programs hold, on whichever host was built: the same tables natively and
// under Wine.

#include "host/name_codec.h"
#include "host/code_page.h"
#include "host/name_display.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <optional>
#include <string>
#include <vector>

namespace dromlet {
namespace {

using std::nullopt;
using std::optional;
using std::string;

// "Прошивка.bin" as Windows with a Russian code page stores it.
const string kFirmwareCp1251 = "\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE0.bin";
const string kFirmware = "Прошивка.bin";

// Leaves the host's default code page chosen again, whatever a test chose.
class NameCodec : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(host::chooseNameCodePage(0)); }
};

TEST_F(NameCodec, ConvertsExactlyOrNotAtAll)
{
    struct Case {
        int codePage;
        string bytes;
        optional<string> name;  // nothing: the bytes are not text of the code page
    };
    const std::vector<Case> toNames = {
        {1251, kFirmwareCp1251, kFirmware},
        {1251, "\xB8\xEB\xEA\xE0.txt", "ёлка.txt"},
        {1252, "caf\xE9 \x80.txt", "café €.txt"},
        {1253, "\xC1\xEB\xF6\xE1.txt", "Αλφα.txt"},
        {1250, "\x8Akoda", "Škoda"},
        {1251, "plain.txt", "plain.txt"},
        // Bytes the code page leaves undefined.
        {1251, "a\x98.txt", nullopt},
        {1252, "a\x81.txt", nullopt},
        {1253, "\xAA", nullopt},
        // Bytes Windows takes for private-use characters, and glibc for none.
        {1255, "\xD9", nullopt},
        {1255, "\xFB", nullopt},
        {874, "\xDB", nullopt},
        {874, "\xFC", nullopt},
        // UTF-8 chosen as the code page takes valid UTF-8 only.
        {65001, kFirmware, kFirmware},
        {65001, kFirmwareCp1251, nullopt},
    };
    for (const Case& c : toNames) EXPECT_EQ(host::fromCodePage(c.bytes, c.codePage), c.name) << c.codePage << " " << c.bytes;

    const std::vector<Case> toBytes = {
        {1251, kFirmwareCp1251, kFirmware},
        {1252, "caf\xE9 \x80.txt", "café €.txt"},
        {1253, "\xC1\xEB\xF6\xE1.txt", "Αλφα.txt"},
        {65001, "Αλφα.txt", "Αλφα.txt"},
        // What the code page cannot hold, never a look-alike ("a" for "ā").
        {1251, {}, "Αλφα.txt"},
        {1252, {}, "\xC4\x81.txt"},
        {1252, {}, kFirmware},
        {1251, {}, "\xE2\x80\x8B"},  // a zero-width space: no best fit to nothing
        // A name that is not UTF-8 at all.
        {1252, {}, "caf\xE9"},
    };
    for (const Case& c : toBytes) {
        const optional<string> bytes = c.bytes.empty() ? nullopt : optional(c.bytes);
        EXPECT_EQ(host::toCodePage(*c.name, c.codePage), bytes) << c.codePage << " " << *c.name;
    }
}

TEST_F(NameCodec, ReadsStoredNamesAsTheyWereWritten)
{
    struct Case {
        int codePage;
        string stored;
        optional<string> name;
        string shown;
    };
    const std::vector<Case> cases = {
        {1251, "boot.img", "boot.img", "boot.img"},
        {1251, "sub\\" + kFirmwareCp1251, "sub\\" + kFirmware, "sub\\" + kFirmware},
        // UTF-8 is taken as UTF-8 whatever the code page.
        {1251, kFirmware, kFirmware, kFirmware},
        {1252, "Αλφα.txt", "Αλφα.txt", "Αλφα.txt"},
        {1252, "caf\xE9", "café", "café"},
        // The same bytes in another code page: what that page makes of them.
        {1252, "\xCF\xF0\xEE", "Ïðî", "Ïðî"},
        // A byte the code page does not define: no name, shown by its bytes.
        {1251, "bad\x98\xCF.txt", nullopt, "bad\\x98\\xCF.txt"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(host::chooseNameCodePage(c.codePage));
        EXPECT_EQ(host::nameCodePage(), c.codePage);
        EXPECT_EQ(host::readStoredName(c.stored), c.name) << c.codePage << " " << c.shown;
        EXPECT_EQ(host::shownStoredName(c.stored), c.shown) << c.codePage;
    }

    // A direction mark a Hebrew or Arabic code page holds is a character of
    // the name, listed as the bytes of its UTF-8.
    const std::vector<Case> marks = {
        {1255, "evil\xFE.txt", "evil\u200F.txt", "evil\\xE2\\x80\\x8F.txt"},
        {1256, "evil\xFD.txt", "evil\u200E.txt", "evil\\xE2\\x80\\x8E.txt"},
    };
    for (const Case& c : marks) {
        ASSERT_TRUE(host::chooseNameCodePage(c.codePage));
        EXPECT_EQ(host::readStoredName(c.stored), c.name) << c.codePage;
        EXPECT_EQ(host::escapeName(host::shownStoredName(c.stored)), c.shown) << c.codePage;
    }
}

TEST_F(NameCodec, WritesAChosenCodePageAndTheHostsOwnOtherwise)
{
    ASSERT_TRUE(host::chooseNameCodePage(1251));
    EXPECT_EQ(host::storedNameBytes(kFirmware), kFirmwareCp1251);
    EXPECT_EQ(host::storedNameBytes("Αλφα.txt"), nullopt);
    EXPECT_EQ(host::storedNameBytes("boot.img"), "boot.img");
    ASSERT_TRUE(host::chooseNameCodePage(1253));
    EXPECT_EQ(host::storedNameBytes("Αλφα.txt"), "\xC1\xEB\xF6\xE1.txt");

    // Only bytes that read back as the very same name: code-page text that
    // happens to be valid UTF-8 would read as UTF-8.
    ASSERT_TRUE(host::chooseNameCodePage(1252));
    EXPECT_EQ(host::storedNameBytes("café.txt"), "caf\xE9.txt");
    EXPECT_EQ(host::storedNameBytes("CafÃ©.txt"), nullopt);

    // Without a choice ASCII is kept as it is on every host, and what else
    // is stored reads back as the same name here.
    ASSERT_TRUE(host::chooseNameCodePage(0));
    EXPECT_EQ(host::storedNameBytes("boot.img"), "boot.img");
    for (const string& name : {kFirmware, string("café.txt")}) {
        if (const optional<string> stored = host::storedNameBytes(name)) {
            EXPECT_EQ(host::readStoredName(*stored), name);
        }
    }
#ifndef _WIN32
    // A name of bytes that are not UTF-8 would come back as another name
    // ("Пр.bin" in code page 1251), or as none.
    for (const string& name : {string("\xCF\xF0.bin"), string("a\x98.txt")})
        EXPECT_EQ(host::storedNameBytes(name), nullopt) << host::shownNameBytes(name);
#endif
    EXPECT_EQ(host::shownNameBytes("dir/\xCF\xF0.bin"), "dir/\\xCF\\xF0.bin");
    EXPECT_EQ(host::shownNameBytes(kFirmware), kFirmware);
}

// A long UTF-8 name fills a field and may be cut inside its last
// character: read as UTF-8 without it, never as code-page text.
TEST_F(NameCodec, FullFieldCutInsideACharacterReadsWithoutIt)
{
    struct Case {
        string field;
        string read;
    };
    const std::vector<Case> cases = {
        {"a\xD0\x9E\xD0", "a\xD0\x9E"},      // "aО" and the first byte of a letter
        {"ab\xE2\x80", "ab"},                // two bytes of three
        {"abc\xF0", "abc"},                   // one of four
        {"abc\xED", "abc"},
        {"abcd", "abcd"},                      // nothing cut
        {"\xEF\xF0\xE8\xD0", "\xEF\xF0\xE8\xD0"},  // code-page text ("пршР" in 1251)
        {"abc\x98", "abc\x98"},              // a byte that begins no character
        {"ab\xE0\x80", "ab\xE0\x80"},          // a beginning no ending makes a character
    };
    for (const Case& c : cases) EXPECT_EQ(host::withoutCutCharacter(c.field, 4), c.read) << host::shownNameBytes(c.field);
    // A field that is not full was not cut.
    EXPECT_EQ(host::withoutCutCharacter("ab\xD0", 4), "ab\xD0");
}

TEST_F(NameCodec, RefusesCodePagesTheHostCannotConvert)
{
    for (const int codePage : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 65001})
        EXPECT_TRUE(host::chooseNameCodePage(codePage)) << codePage;
    ASSERT_TRUE(host::chooseNameCodePage(1251));
    for (const int codePage : {-1, 1, 99999}) EXPECT_FALSE(host::chooseNameCodePage(codePage)) << codePage;
    EXPECT_EQ(host::nameCodePage(), 1251);  // a refused choice changes nothing
}

// config.txt keeps its bytes: the ANSI code page on Windows (whatever code
// page names are stored in), UTF-8 elsewhere.
TEST_F(NameCodec, SystemTextIsTheAnsiCodePageOnWindowsAndUtf8Elsewhere)
{
    ASSERT_TRUE(host::chooseNameCodePage(1253));
    const string folder = "C:\\Прошивки\\";
#ifdef _WIN32
    const int ansi = static_cast<int>(::GetACP());
    const optional<string> bytes = host::toCodePage(folder, ansi);
    // What the code page cannot hold is written as "?", never a look-alike.
    EXPECT_EQ(host::toSystemText(folder), bytes.value_or("C:\\????????\\"));
    if (bytes) {
        EXPECT_EQ(host::fromSystemText(*bytes), folder);
    }
#else
    EXPECT_EQ(host::toSystemText(folder), folder);
    EXPECT_EQ(host::fromSystemText(folder), folder);
#endif
    EXPECT_EQ(host::fromSystemText("C:\\plain\\"), "C:\\plain\\");
}

#ifdef _WIN32
// Code pages that take no conversion flags and have no default character of
// ours (UTF-8 as the ANSI code page, UTF-7, GB18030, the ISO-2022 ones) still
// convert, keeping what they hold and "?" for the rest, never a look-alike.
TEST_F(NameCodec, SystemTextConvertsInEveryCodePageWithItsOwnFlags)
{
    struct Case {
        int codePage;
        string text;
        string bytes;
    };
    const std::vector<Case> cases = {
        {65001, "C:\\Прошивки\\", "C:\\Прошивки\\"},
        {1251, "C:\\Прошивки\\", "C:\\\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE8\\"},
        {1252, "café Ж", "caf\xE9 ?"},
        {65000, "a Ж", "a +BBY-"},
        {20127, "café", "caf?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::code_page::systemTextFromUtf8(c.text, c.codePage), c.bytes) << c.codePage;

    // Such a code page may be chosen for names: its conversions work. UTF-7
    // writes "Ж" as ASCII, which would read back as itself: refused.
    ASSERT_TRUE(host::chooseNameCodePage(65000));
    EXPECT_EQ(host::code_page::fromUtf8("Ж", 65000), "+BBY-");
    EXPECT_EQ(host::code_page::toUtf8("+BBY-", 65000), "Ж");
    EXPECT_EQ(host::storedNameBytes("Ж"), nullopt);
}
#endif

TEST(NameCodecLanguages, GivesEachLanguageItsAnsiCodePage)
{
    const std::vector<std::pair<const char*, int>> cases = {
        {"ru", 1251}, {"uk", 1251}, {"bg", 1251}, {"pl", 1250}, {"cs", 1250}, {"el", 1253}, {"tr", 1254},
        {"he", 1255}, {"ar", 1256}, {"lt", 1257}, {"vi", 1258}, {"en", 1252}, {"de", 1252}, {"pt", 1252},
    };
    for (const auto& [language, codePage] : cases) EXPECT_EQ(host::ansiCodePageOf(language), codePage) << language;
}

// Where the host has no code page of its own, the locale's character type
// picks it: LANGUAGE, which picks the messages' language, never does.
TEST(NameCodecLanguages, TakesTheDefaultFromTheLocalesCharacterType)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> environment;
        int codePage;
    };
    const std::vector<Case> cases = {
        {{}, 1251},
        {{{"LANG", "C"}}, 1251},
        {{{"LANG", "POSIX"}}, 1251},
        {{{"LANG", "C.UTF-8"}}, 1251},
        {{{"LANG", "de_DE.UTF-8"}}, 1252},
        {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en"}}, 1251},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ru"}}, 1252},
        {{{"LANG", "en_US.UTF-8"}, {"LC_CTYPE", "el_GR.UTF-8"}}, 1253},
        {{{"LC_ALL", "tr_TR.UTF-8"}, {"LC_CTYPE", "el_GR.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, 1254},
        {{{"LC_ALL", ""}, {"LANG", "pl_PL.UTF-8"}}, 1250},
        {{{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LANG", "en_US.UTF-8"}}, 1252},
        {{{"LC_CTYPE", "C"}, {"LANG", "ru_RU.UTF-8"}}, 1251},
        {{{"LC_CTYPE", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, 1251},
    };
    for (const Case& c : cases) {
        const auto variable = [&](const char* name) -> const char* {
            for (const auto& [set, value] : c.environment)
                if (string(set) == name) return value;
            return nullptr;
        };
        EXPECT_EQ(host::codePageOfLocale(variable), c.codePage)
            << (c.environment.empty() ? "(none set)" : c.environment.front().second);
    }
}

} // namespace
} // namespace dromlet
