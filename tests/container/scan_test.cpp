#include "container/scan.h"
#include "host/path_syntax.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dromlet {
namespace {

using test::TempDir;
using test::writeFile;

TEST(ScanDir, ListsDotDotFirstAndFlattensSubfoldersWhereTheyAreListed)
{
    TempDir dir;
    writeFile(dir.at("a.img"), "");
    writeFile(dir.at("b.exe"), "");
    writeFile(dir.at(".profile"), "");
    std::filesystem::create_directories(dir.at("sub"));
    writeFile(dir.at("sub/c.ini"), "");
    std::filesystem::create_directories(dir.at(".git"));
    writeFile(dir.at(".git/HEAD"), "");
    std::filesystem::create_directories(dir.at("zz/empty"));

    VectorFileList list;
    int processed = 0;
    Feedback feedback;
    feedback.stopRequested = [&] {
        ++processed;
        return false;
    };
    ScanDir(dir.path() + host::folderSeparator(), list, feedback);

    // ".git" starts with a dot: a row of its own, never descended into.
    // "zz" adds its "..", then its empty subfolder its own "..".
    EXPECT_EQ(list.rows(), (std::vector<std::string>{"..", ".git", ".profile", "a.img", "b.exe", "..", "c.ini",
                                                     "..", ".."}));
    // Once per entry after the first of each folder: 7 at the top, 2 in sub,
    // 2 in zz, 1 in zz/empty.
    EXPECT_EQ(processed, 12);
}

TEST(ScanDir, AppendsBehindEarlierRows)
{
    TempDir dir;
    writeFile(dir.at("f"), "");
    VectorFileList list;
    list.append("kept");
    ScanDir(dir.path() + host::folderSeparator(), list, {});
    EXPECT_EQ(list.rows(), (std::vector<std::string>{"kept", "..", "f"}));
}

TEST(ScanDir, FolderThatCannotBeListedAddsNothing)
{
    TempDir dir;
    VectorFileList list;
    ScanDir(dir.at("missing") + host::folderSeparator(), list, {});
    EXPECT_TRUE(list.rows().empty());
}

} // namespace
} // namespace dromlet
