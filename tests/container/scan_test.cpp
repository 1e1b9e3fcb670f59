#include "container/scan.h"
#include "host/path_syntax.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dromlet {
namespace {

using test::TempDir;
using test::writeFile;

TEST(ScanDir, ListsDotDotFirstThenEveryFileOfTheTreeWhereItsFolderIsListed)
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
    std::filesystem::create_directories(dir.at("zz/deep/er"));
    writeFile(dir.at("zz/deep/er/f"), "");

    VectorFileList list;
    int processed = 0;
    std::vector<std::string> empty;
    Feedback feedback;
    feedback.stopRequested = [&] {
        ++processed;
        return false;
    };
    feedback.emptyFolder = [&](const std::string& folder) { empty.push_back(folder); };
    EXPECT_EQ(ScanDir(dir.path() + host::folderSeparator(), list, feedback), Result::done());

    // A hidden folder is descended too; no folder adds a row of its own, and
    // only the top folder's ".." is listed.
    EXPECT_EQ(list.rows(), (std::vector<std::string>{"..", ".git\\HEAD", ".profile", "a.img", "b.exe", "sub\\c.ini",
                                                     "zz\\deep\\er\\f"}));
    // Told each folder with no file anywhere below it: zz has one deeper down.
    EXPECT_EQ(empty, std::vector<std::string>{"zz\\empty"});
    // Once per entry after the first (".") of each folder: 7 at the top, 2 in
    // .git, 2 in sub, 3 in zz, 2 in zz/deep, 2 in zz/deep/er, 1 in zz/empty.
    EXPECT_EQ(processed, 19);
}

// A replacement's temporary file, one a killed pack or unpack left or one
// being written now, is never a row: a later pack would store it. A name
// only like one is a file like any other.
TEST(ScanDir, LeavesOutTemporaryFilesOfReplacements)
{
    TempDir dir;
    writeFile(dir.at("a.img"), "");
    writeFile(dir.at(".fir-0123456789abcdef.part"), "");
    writeFile(dir.at(".fir-ABCDEF0123456789.part"), "");
    writeFile(dir.at(".fir-0123.part"), "");
    std::filesystem::create_directories(dir.at("sub"));
    writeFile(dir.at("sub/.fir-fedcba9876543210.part"), "");

    VectorFileList list;
    std::vector<std::string> empty;
    Feedback feedback;
    feedback.emptyFolder = [&](const std::string& folder) { empty.push_back(folder); };
    EXPECT_EQ(ScanDir(dir.path() + host::folderSeparator(), list, feedback), Result::done());
    EXPECT_EQ(list.rows(),
              (std::vector<std::string>{"..", ".fir-0123.part", ".fir-ABCDEF0123456789.part", "a.img"}));
    EXPECT_EQ(empty, std::vector<std::string>{"sub"});
}

TEST(ScanDir, AskedToStopInASubfolderEndsInterrupted)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("sub"));
    for (const char* name : {"sub/a", "sub/b", "sub/c"}) writeFile(dir.at(name), "");
    VectorFileList list;
    int asked = 0;
    Feedback feedback;
    // The top's "..", "sub", then sub's "..", "a" are let through.
    feedback.stopRequested = [&] { return ++asked > 4; };
    EXPECT_EQ(ScanDir(dir.path() + host::folderSeparator(), list, feedback), Result::interrupted());
    EXPECT_EQ(list.rows(), (std::vector<std::string>{"..", "sub\\a"}));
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
