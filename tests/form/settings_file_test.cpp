// "config.txt" without a toolkit: how its lines are split, and what a load
// sets in the window and reports.

#include "form/main_form.h"
#include "form/settings_file.h"
#include "tests/form/fake_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <ostream>
#include <string>
#include <vector>

namespace dromlet::form {
namespace {

using Lines = std::vector<std::string>;

// One input for the splitter with the lines it must give. The content is a std::string because a
// row may hold a NUL in its middle.
struct SplitCase {
    const char* name;
    std::string content;
    Lines lines;
};

// GoogleTest finds this by the argument's namespace and prints the row's name when a case fails;
// without it the struct would be shown as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SettingsLines, SplitAtEveryKindOfLineEnd)
{
    EXPECT_EQ(splitSettingsLines(GetParam().content), GetParam().lines);
}

// A lone CR, a lone LF and the pair CR LF each end one line, so "a\n\rb" has two ends and an empty
// line between them. An end after the last text starts no further line: "a\nb\n" gives two lines,
// and empty content gives none. The NUL row passes its length, 9, since a plain literal would stop
// at the NUL before the splitter saw it.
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

// A file's content and the state expected after loading it. The five values follow the order of
// the file's lines: two paths, then the unpack mode, cb2 and cb1. The errors are the messages the
// window must have received, in order.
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

// Runs a whole start of the form against a real file, then compares every control the load can
// touch, including the captions that depend on the mode.
TEST_P(SettingsLoad, SetsTheControlsAndTellsAMissingLine)
{
    const LoadCase& c = GetParam();
    dromlet::test::TempDir dir;
    dromlet::test::writeFile(dir.at("config.txt"), c.content);
    // The starting states go in before FormCreate because a line the file lacks leaves its control
    // as it was. That is why the rows with missing lines still expect cb2 checked.
    test::FakeWindow window;
    // The controls as a front end creates them.
    window.states = {{form1::rb1, true}, {form1::cb2, true}};
    window.texts = {{form1::Button3, kStartPack}, {form1::gb3, kFolderForPack}};
    MainForm form(window, dir.at("config.txt"));
    window.bind(form);
    form.FormCreate();

    EXPECT_EQ(window.errors, c.errors);
    EXPECT_EQ(window.text(form1::Edit1), c.edit1);
    EXPECT_EQ(window.text(form1::Edit2), c.edit2);
    EXPECT_EQ(window.checked(form1::rb2), c.unpackMode);
    // The two radio buttons must stay opposites, whether the mode came from the file or from the
    // starting state.
    EXPECT_EQ(window.checked(form1::rb1), !c.unpackMode);
    EXPECT_EQ(window.text(form1::Button3), c.unpackMode ? kStartUnpack : kStartPack);
    EXPECT_EQ(window.text(form1::gb3), c.unpackMode ? kFolderForUnpack : kFolderForPack);
    EXPECT_EQ(window.checked(form1::cb2), c.useFdTool);
    EXPECT_EQ(window.checked(form1::cb1), c.useHotkey);
}

const std::vector<std::string> kNone;

// Lines are applied one by one until the first missing one, whose index, counted from 0, is in the
// message. With "x", "y", "1" the paths and the unpack mode are set, then index 3 fails: cb2 stays
// checked, cb1 unchecked, and one error is reported. A flag is on only for the exact text "1", so
// "1 " and "01" switch it off.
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

// Only Edit1 is changed between load and close, so the other four lines show that loaded values
// survive a round trip. The sixth line is not carried over.
TEST(SettingsSave, WritesFiveLinesOverTheEarlierFile)
{
    dromlet::test::TempDir dir;
    dromlet::test::writeFile(dir.at("config.txt"), "old\r\nlines\r\n0\r\n0\r\n0\r\nextra\r\n");
    test::FakeWindow window;
    MainForm form(window, dir.at("config.txt"));
    window.bind(form);
    form.FormCreate();
    window.setText(form1::Edit1, "C:\\new.fir");
    EXPECT_TRUE(form.FormClose());
    EXPECT_EQ(dromlet::test::readFile(dir.at("config.txt")), "C:\\new.fir\r\nlines\r\n0\r\n0\r\n0\r\n");
    // Written beside it and renamed: nothing else is left in the folder.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"config.txt"});
}

#ifndef _WIN32
// A folder whose name holds "\": the file read at start is the one the close
// writes.
TEST(SettingsFilePosix, BackslashInTheFolderNameIsPartOfTheName)
{
    dromlet::test::TempDir dir;
    std::filesystem::create_directory(dir.at("a\\b"));
    // The last step is joined with "/", leaving the backslash inside the folder's name as the only
    // one in the path.
    const std::string path = dir.at("a\\b") + "/config.txt";
    dromlet::test::writeFile(path, "/old.fir\r\n\r\n0\r\n1\r\n0\r\n");
    test::FakeWindow window;
    MainForm form(window, path);
    window.bind(form);
    form.FormCreate();
    EXPECT_EQ(window.text(form1::Edit1), "/old.fir");
    window.setText(form1::Edit1, "/new.fir");
    EXPECT_TRUE(form.FormClose());
    EXPECT_EQ(window.errors, kNone);
    EXPECT_EQ(dromlet::test::readFile(path), "/new.fir\r\n\r\n0\r\n1\r\n0\r\n");
    // Had the backslash been taken for a separator, a second entry could appear here.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a\\b"});
}

// A config.txt that is a link (planted in a shared folder, say) names
// another file: that file is neither shown nor written, and the close puts a
// file of the window's own in the link's place.
TEST(SettingsFilePosix, LinkIsNeitherReadNorWrittenThrough)
{
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "link to a file" : "link to nothing");
        dromlet::test::TempDir dir;
        const std::string other = dir.at("other.txt");
        // Each line differs from the window's starting state, so any value read through the link
        // would show in the controls or in the saved file.
        const std::string otherContent = "/secret/first\r\n/secret/second\r\n1\r\n0\r\n1\r\n";
        if (targetExists) dromlet::test::writeFile(other, otherContent);
        std::filesystem::create_symlink(other, dir.at("config.txt"));
        test::FakeWindow window;
        window.states = {{form1::rb1, true}, {form1::cb2, true}};
        MainForm form(window, dir.at("config.txt"));
        window.bind(form);
        form.FormCreate();
        // Finding a link is no error: the load reports nothing and leaves the controls alone.
        EXPECT_EQ(window.errors, kNone);
        EXPECT_EQ(window.text(form1::Edit1), "");
        EXPECT_EQ(window.text(form1::Edit2), "");
        EXPECT_TRUE(window.checked(form1::rb1));

        window.setText(form1::Edit1, "/mine.fir");
        EXPECT_TRUE(form.FormClose());
        EXPECT_EQ(window.errors, kNone);
        EXPECT_FALSE(std::filesystem::is_symlink(dir.at("config.txt")));
        // The flags 0, 1, 0 come from the starting states, rb1 and cb2 checked; the linked file's
        // would have been 1, 0, 1.
        EXPECT_EQ(dromlet::test::readFile(dir.at("config.txt")), "/mine.fir\r\n\r\n0\r\n1\r\n0\r\n");
        // With a dangling link, a write going through it would have created the target.
        if (targetExists)
            EXPECT_EQ(dromlet::test::readFile(other), otherContent);
        else
            EXPECT_FALSE(std::filesystem::exists(other));
    }
}
#endif

} // namespace
} // namespace dromlet::form
