// "config.txt" without a toolkit: how its lines are split, and what a load
// sets in the window and reports.

#include "form/main_form.h"
#include "form/settings_file.h"
#include "tests/form/fake_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace dromlet::form {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string content;
    Lines lines;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SettingsLines, SplitAtEveryKindOfLineEnd)
{
    EXPECT_EQ(splitSettingsLines(GetParam().content), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, SettingsLines,
    ::testing::Values(SplitCase{"CR LF", "a\r\nb\r\n", {"a", "b"}}, SplitCase{"LF", "a\nb\n", {"a", "b"}},
                      SplitCase{"lone CR", "a\rb", {"a", "b"}},
                      SplitCase{"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"no end on the last line", "a\r\nb", {"a", "b"}},
                      SplitCase{"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
                      SplitCase{"blanks kept", " a \r\n1 \r\n", {" a ", "1 "}},
                      SplitCase{"ends at NUL", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
                      SplitCase{"empty", "", {}}));

struct LoadCase {
    const char* name;
    std::string content;
    std::string edit1;
    std::string edit2;
    bool unpackMode;
    bool useFdTool;
    bool useHotkey;
    std::vector<std::string> errors;
};

void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoad, SetsTheControlsAndTellsAMissingLine)
{
    const LoadCase& c = GetParam();
    dromlet::test::TempDir dir;
    dromlet::test::writeFile(dir.at("config.txt"), c.content);
    test::FakeWindow window;
    // The controls as a front end creates them.
    window.states = {{Control::rb1, true}, {Control::cb2, true}};
    window.texts = {{Control::Button3, kStartPack}, {Control::gb3, kFolderForPack}};
    MainForm form(window, dir.at("config.txt"));
    window.bind(form);
    form.FormCreate();

    EXPECT_EQ(window.errors, c.errors);
    EXPECT_EQ(window.text(Control::Edit1), c.edit1);
    EXPECT_EQ(window.text(Control::Edit2), c.edit2);
    EXPECT_EQ(window.checked(Control::rb2), c.unpackMode);
    EXPECT_EQ(window.checked(Control::rb1), !c.unpackMode);
    EXPECT_EQ(window.text(Control::Button3), c.unpackMode ? kStartUnpack : kStartPack);
    EXPECT_EQ(window.text(Control::gb3), c.unpackMode ? kFolderForUnpack : kFolderForPack);
    EXPECT_EQ(window.checked(Control::cb2), c.useFdTool);
    EXPECT_EQ(window.checked(Control::cb1), c.useHotkey);
}

const std::vector<std::string> kNone;

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoad,
    ::testing::Values(
        LoadCase{"all five", "C:\\a.fir\r\nC:\\src\r\n1\r\n0\r\n1\r\n", "C:\\a.fir", "C:\\src", true, false, true, kNone},
        LoadCase{"LF only", "C:\\a.fir\nC:\\src\n1\n0\n1\n", "C:\\a.fir", "C:\\src", true, false, true, kNone},
        LoadCase{"extra lines ignored", "x\r\ny\r\n0\r\n1\r\n0\r\nmore\r\n1\r\n", "x", "y", false, true, false, kNone},
        LoadCase{"only exactly 1 counts", "x\r\ny\r\n1 \r\ntrue\r\n01\r\n", "x", "y", false, false, false, kNone},
        LoadCase{"blanks in paths kept", " a b \r\n\r\n0\r\n1\r\n0\r\n", " a b ", "", false, true, false, kNone},
        LoadCase{"fourth line missing", "x\r\ny\r\n1\r\n", "x", "y", true, true, false,
                 {"List index out of bounds (3)"}},
        LoadCase{"empty file", "", "", "", false, true, false, {"List index out of bounds (0)"}},
        LoadCase{"cut at NUL", std::string("x\r\ny\0\r\n1\r\n1\r\n1\r\n", 17), "x", "y", false, true, false,
                 {"List index out of bounds (2)"}}));

} // namespace
} // namespace dromlet::form
