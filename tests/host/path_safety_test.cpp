// The name rules are plain text rules: every one of them, the Windows ones
// included, is checked here on whichever host the tests run on.

#include "host/path_safety.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace dromlet::host {

void PrintTo(NameRefusal refusal, std::ostream* out)
{
    switch (refusal) {
    case NameRefusal::Empty: *out << "Empty"; return;
    case NameRefusal::TrailingSeparator: *out << "TrailingSeparator"; return;
    case NameRefusal::ParentStep: *out << "ParentStep"; return;
    case NameRefusal::CurrentStep: *out << "CurrentStep"; return;
    case NameRefusal::DrivePrefix: *out << "DrivePrefix"; return;
    case NameRefusal::Stream: *out << "Stream"; return;
    case NameRefusal::DeviceName: *out << "DeviceName"; return;
    case NameRefusal::ReservedCharacter: *out << "ReservedCharacter"; return;
    case NameRefusal::DotsOnly: *out << "DotsOnly"; return;
    case NameRefusal::FolderNameEnd: *out << "FolderNameEnd"; return;
    case NameRefusal::UndefinedByte: *out << "UndefinedByte"; return;
    }
}

namespace {

using Refusal = std::optional<NameRefusal>;
constexpr Refusal kAllowed = std::nullopt;

struct RelativeCase {
    const char* name;
    Refusal portable;
    Refusal windows;
};

void PrintTo(const RelativeCase& c, std::ostream* out)
{
    *out << '"' << c.name << '"';
}

class RelativeName : public testing::TestWithParam<RelativeCase> {};

TEST_P(RelativeName, IsRefusedForItsReason)
{
    const RelativeCase& c = GetParam();
    EXPECT_EQ(relativeNameRefusal(c.name, NameRules::Portable), c.portable);
    EXPECT_EQ(relativeNameRefusal(c.name, NameRules::Windows), c.windows);
}

constexpr auto kEmpty = NameRefusal::Empty;
constexpr auto kTrailing = NameRefusal::TrailingSeparator;
constexpr auto kParent = NameRefusal::ParentStep;
constexpr auto kDrive = NameRefusal::DrivePrefix;
constexpr auto kStream = NameRefusal::Stream;
constexpr auto kDevice = NameRefusal::DeviceName;
constexpr auto kCurrent = NameRefusal::CurrentStep;
constexpr auto kReserved = NameRefusal::ReservedCharacter;
constexpr auto kDots = NameRefusal::DotsOnly;
constexpr auto kFolderEnd = NameRefusal::FolderNameEnd;

INSTANTIATE_TEST_SUITE_P(
    Names, RelativeName,
    testing::Values(
        // Ordinary names, in a subfolder by either separator.
        RelativeCase{"boot.img", kAllowed, kAllowed}, RelativeCase{R"(sub\boot.img)", kAllowed, kAllowed},
        RelativeCase{"sub/boot.img", kAllowed, kAllowed}, RelativeCase{".config", kAllowed, kAllowed},
        RelativeCase{"..x", kAllowed, kAllowed}, RelativeCase{"a..b", kAllowed, kAllowed},
        RelativeCase{R"(a\\b)", kAllowed, kAllowed}, RelativeCase{R"(\a)", kAllowed, kAllowed},
        // What every host refuses.
        RelativeCase{"", kEmpty, kEmpty}, RelativeCase{R"(sub\)", kTrailing, kTrailing},
        RelativeCase{"sub/", kTrailing, kTrailing}, RelativeCase{R"(\)", kTrailing, kTrailing},
        RelativeCase{"..", kParent, kParent}, RelativeCase{R"(..\evil)", kParent, kParent},
        RelativeCase{"a/../../evil", kParent, kParent}, RelativeCase{R"(a\..)", kParent, kParent},
        RelativeCase{".", kCurrent, kCurrent}, RelativeCase{"a/./b", kCurrent, kCurrent},
        RelativeCase{R"(.\b)", kCurrent, kCurrent},
        // What Windows refuses in a name: reserved characters and control
        // bytes, steps of dots and blanks only.
        RelativeCase{"a<b", kAllowed, kReserved}, RelativeCase{"a>b", kAllowed, kReserved},
        RelativeCase{"say\"hi\"", kAllowed, kReserved}, RelativeCase{"a|b", kAllowed, kReserved},
        RelativeCase{"what?", kAllowed, kReserved}, RelativeCase{"*.img", kAllowed, kReserved},
        RelativeCase{"line\nbreak", kAllowed, kReserved}, RelativeCase{"\x01", kAllowed, kReserved},
        RelativeCase{"tab\there", kAllowed, kReserved}, RelativeCase{"sub?/x", kAllowed, kReserved},
        RelativeCase{"...", kAllowed, kDots}, RelativeCase{"sub/....", kAllowed, kDots},
        RelativeCase{". .", kAllowed, kDots}, RelativeCase{" ", kAllowed, kDots},
        RelativeCase{".. /x", kAllowed, kDots},
        // A folder Windows cannot make: a blank at its end, or a dot once one
        // is dropped; a file of such a name is trimmed instead.
        RelativeCase{"Photos /a.jpg", kAllowed, kFolderEnd}, RelativeCase{R"(v1..\a)", kAllowed, kFolderEnd},
        RelativeCase{R"(a\b. \c)", kAllowed, kFolderEnd}, RelativeCase{R"(v1.\a)", kAllowed, kAllowed},
        RelativeCase{"name ", kAllowed, kAllowed}, RelativeCase{"x..", kAllowed, kAllowed},
        // A drive or a stream: ordinary characters on POSIX.
        RelativeCase{"C:evil", kAllowed, kDrive}, RelativeCase{R"(c:\evil)", kAllowed, kDrive},
        RelativeCase{"1:x", kAllowed, kStream}, RelativeCase{"data.bin:stream", kAllowed, kStream},
        RelativeCase{R"(sub\x:y)", kAllowed, kStream},
        // Device names, whatever the case, extension or blanks and dots after them.
        RelativeCase{"CON", kAllowed, kDevice}, RelativeCase{"con", kAllowed, kDevice},
        RelativeCase{"NUL.txt", kAllowed, kDevice}, RelativeCase{"Prn.log", kAllowed, kDevice},
        RelativeCase{"aux.tar.gz", kAllowed, kDevice}, RelativeCase{"COM1", kAllowed, kDevice},
        RelativeCase{"com9.bin", kAllowed, kDevice}, RelativeCase{"LPT1", kAllowed, kDevice},
        RelativeCase{"lpt5.txt", kAllowed, kDevice}, RelativeCase{"CON .txt", kAllowed, kDevice},
        RelativeCase{"NUL ", kAllowed, kDevice}, RelativeCase{"AUX.", kAllowed, kDevice},
        RelativeCase{"con. .txt", kAllowed, kDevice}, RelativeCase{R"(sub\CON)", kAllowed, kDevice},
        RelativeCase{R"(CON\x)", kAllowed, kDevice}, RelativeCase{"sub/nul.txt", kAllowed, kDevice},
        RelativeCase{"CONIN$", kAllowed, kDevice}, RelativeCase{"conout$.log", kAllowed, kDevice},
        RelativeCase{"COM0", kAllowed, kDevice}, RelativeCase{"lpt0.txt", kAllowed, kDevice},
        RelativeCase{"COM\xC2\xB9", kAllowed, kDevice}, RelativeCase{"lpt\xC2\xB2.bin", kAllowed, kDevice},
        RelativeCase{"Com\xB3 . .", kAllowed, kDevice},
        // Close to device names, but ordinary files.
        RelativeCase{"AUX1", kAllowed, kAllowed}, RelativeCase{"COM10", kAllowed, kAllowed},
        RelativeCase{"COM\xC2\xB4", kAllowed, kAllowed}, RelativeCase{"CONSOLE", kAllowed, kAllowed},
        RelativeCase{"CONIN", kAllowed, kAllowed}, RelativeCase{"CONOUT$x", kAllowed, kAllowed},
        RelativeCase{"LPT", kAllowed, kAllowed}, RelativeCase{"nul_", kAllowed, kAllowed},
        RelativeCase{"xcon.txt", kAllowed, kAllowed}, RelativeCase{"con_.txt", kAllowed, kAllowed}));

struct PathCase {
    const char* path;
    Refusal refusal;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << '"' << c.path << '"';
}

class WindowsPath : public testing::TestWithParam<PathCase> {};

TEST_P(WindowsPath, IsRefusedForItsReason)
{
    EXPECT_EQ(windowsPathRefusal(GetParam().path), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsPath,
    testing::Values(
        // The drive belongs to a full path, and its folder part may climb.
        PathCase{R"(C:\out\boot.img)", kAllowed}, PathCase{R"(c:\out\..\boot.img)", kAllowed},
        PathCase{R"(\\?\C:\out\boot.img)", kAllowed}, PathCase{R"(\\server\share\boot.img)", kAllowed},
        PathCase{R"(out\boot.img)", kAllowed}, PathCase{"C:", kAllowed}, PathCase{R"(C:\out\COM10)", kAllowed},
        // A device in any step, a ":" anywhere past the drive.
        PathCase{R"(C:\out\CON)", kDevice}, PathCase{R"(C:\NUL\boot.img)", kDevice},
        PathCase{"/tmp/out/aux.txt", kDevice}, PathCase{R"(C:\out\boot.img:s)", kStream},
        PathCase{R"(C:\out\D:x)", kStream}, PathCase{R"(\\?\C:\out\x:y)", kStream},
        PathCase{"out:x", kStream}));

} // namespace
} // namespace dromlet::host

namespace dromlet::host {
namespace {

// Two names with the same key are one file on Windows.
TEST(WindowsNameKey, FoldsCaseAndDropsTrailingDotsAndBlanks)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case c : {
             Case{"Readme.txt", "README.TXT", true}, Case{"same", "same ", true}, Case{"a.txt", "a.txt. .", true},
             Case{"...", "", true}, Case{"a", "b", false}, Case{"a b", "ab", false}, Case{" a", "a", false},
             // Beyond ASCII, in valid UTF-8: Latin-1, Latin Extended-A pairs
             // both ways round, Greek, Cyrillic.
             Case{"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true}, Case{"\xC3\xBF", "\xC5\xB8", true},
             Case{"\xC4\x81", "\xC4\x80", true}, Case{"\xC4\xBA", "\xC4\xB9", true},
             Case{"\xCF\x83", "\xCE\xA3", true}, Case{"\xCE\xAC", "\xCE\x86", true},
             Case{"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB", "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B", true},
             Case{"\xD1\x91", "\xD0\x81", true}, Case{"\xEF\xBD\x81", "\xEF\xBC\xA1", true},
             // Not the same letter: sharp s and "SS", dotless i and "I",
             // the multiplication sign and its neighbours.
             Case{"\xC3\x9F", "SS", false}, Case{"\xC4\xB1", "I", false}, Case{"\xC3\x97", "\xC3\xB7", false},
             // Bytes of an 8-bit code page: only ASCII letters fold.
             Case{"\xE0x", "\xC0X", false}, Case{"\xE0x", "\xE0X", true},
         }) {
        EXPECT_EQ(windowsNameKey(c.a) == windowsNameKey(c.b), c.same) << c.a << " / " << c.b;
    }
}

} // namespace
} // namespace dromlet::host

namespace dromlet::host {
namespace {

// Every letter of the BMP that Windows compares as its capital, whichever
// script: two names that differ only in these are one file there. Letters
// whose case mapping does not go both ways stay apart, as Windows keeps them.
TEST(WindowsNameKey, FoldsEveryLetterAsWindowsDoes)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case c : {
             // Pan-African and Vietnamese letters, the digraph dž.
             Case{"\u0259", "\u018F", true}, Case{"\u01A1", "\u01A0", true}, Case{"\u01B0", "\u01AF", true},
             Case{"\u025B", "\u0190", true}, Case{"\u0254", "\u0186", true}, Case{"\u0253", "\u0181", true},
             Case{"\u01B4", "\u01B3", true}, Case{"\u0192", "\u0191", true}, Case{"\u01C6", "\u01C4", true},
             Case{"\u0292", "\u01B7", true}, Case{"\u023C", "\u023B", true},
             Case{"b\u1EA1n \u01B0\u1EDBc.txt", "B\u1EA0N \u01AF\u1EDAC.TXT", true},
             // Georgian (Mkhedruli and Mtavruli, Nuskhuri and Asomtavruli),
             // Glagolitic, Coptic, Cherokee, Cyrillic Extended-B.
             Case{"\u10D0", "\u1C90", true}, Case{"\u2D00", "\u10A0", true}, Case{"\u2C30", "\u2C00", true},
             Case{"\u2C81", "\u2C80", true}, Case{"\uAB70", "\u13A0", true}, Case{"\uA641", "\uA640", true},
             // Polytonic Greek, the iota subscript's forms among them.
             Case{"\u1F00", "\u1F08", true}, Case{"\u1F70", "\u1FBA", true}, Case{"\u1FB3", "\u1FBC", true},
             Case{"\u1F80", "\u1F88", true}, Case{"\u1FE5", "\u1FEC", true},
             // Kept apart by Windows: the final sigma, the dotless i, the long
             // s, the micro sign, the title-case digraph, the Greek symbol
             // forms, the Kelvin sign, sharp s and its capital, a Cyrillic
             // letter form, and letters beyond the BMP (Deseret).
             Case{"\u03C2", "\u03A3", false}, Case{"\u03C2", "\u03C3", false}, Case{"\u0131", "I", false},
             Case{"\u017F", "S", false}, Case{"\u00B5", "\u039C", false}, Case{"\u01C5", "\u01C4", false},
             Case{"\u01C5", "\u01C6", false}, Case{"\u03D0", "\u0392", false}, Case{"\u212A", "K", false},
             Case{"\u00DF", "\u1E9E", false}, Case{"\u1C80", "\u0412", false}, Case{"\U00010428", "\U00010400", false},
             // Capitals of unlike letters.
             Case{"\u0259", "\u01DD", false}, Case{"\u10D0", "\u10A0", false},
         }) {
        EXPECT_EQ(windowsNameKey(c.a) == windowsNameKey(c.b), c.same) << c.a << " / " << c.b;
    }
}

// The table as a whole: ASCII as it always was, and every capital its own
// capital, so that folding twice changes nothing.
TEST(WindowsNameKey, CapitalsAreTheirOwnCapitals)
{
    for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(windowsCapital(c), c >= 'a' && c <= 'z' ? c - 0x20 : c);
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        const char32_t capital = windowsCapital(c);
        ASSERT_EQ(windowsCapital(capital), capital) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(windowsCapital(U'\U0001F600'), U'\U0001F600');
}

} // namespace
} // namespace dromlet::host

namespace dromlet::host {
namespace {

// Names that land in one file under each host's rules.
TEST(LandingKey, JoinsStepsAsTheFileSystemTakesThem)
{
    struct Case {
        const char* a;
        const char* b;
        bool samePortable;
        bool sameWindows;
    };
    for (const Case c : {
             Case{"a.txt", "a.txt", true, true}, Case{R"(sub\a.txt)", "sub/a.txt", true, true},
             Case{R"(sub\\a)", "sub/a", true, true}, Case{"/a", "a", true, true},
             Case{"A.TXT", "a.txt", false, true}, Case{"Sub/a.txt", "SUB/a.txt", false, true},
             Case{"sub./a", "sub/a", false, true}, Case{"a ", "a", false, true},
             Case{"sub/a", "sub/b", false, false}, Case{"a/b", "ab", false, false},
         }) {
        EXPECT_EQ(landingKey(c.a, NameRules::Portable) == landingKey(c.b, NameRules::Portable), c.samePortable)
            << c.a << " / " << c.b;
        EXPECT_EQ(landingKey(c.a, NameRules::Windows) == landingKey(c.b, NameRules::Windows), c.sameWindows)
            << c.a << " / " << c.b;
    }
}

} // namespace
} // namespace dromlet::host
