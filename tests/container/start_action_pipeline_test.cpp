// The start action of each mode as both front ends run it: blank texts do
// nothing, the pack folder is made to end in its separator and scanned into a
// list that is cleared first, and unpacking takes the folder as it stands.

#include "container/messages.h"
#include "container/start_action.h"
#include "host/path_syntax.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dromlet {
namespace {

using test::Recorder;
using test::TempDir;
using test::writeFile;

TEST(IsBlank, OnlyBytesUpToBlankCount)
{
    for (const char* text : {"", " ", "\t\r\n", "\x01 \x1f", "  \x20"}) EXPECT_TRUE(isBlank(text)) << text;
    for (const char* text : {"a", " a ", "\x21", "\x7f", "\xff"}) EXPECT_FALSE(isBlank(text)) << text;
}

TEST(PackFolder, BlankTextsDoNothing)
{
    TempDir dir;
    VectorFileList list;
    list.append("kept");
    Recorder recorder;
    EXPECT_EQ(packFolder(dir.at("c.fir"), " \t", list, recorder.feedback()), Result::blank());
    EXPECT_EQ(packFolder("  ", dir.path(), list, recorder.feedback()), Result::blank());
    EXPECT_EQ(unpackFolder(dir.at("c.fir"), "", recorder.feedback()), Result::blank());
    EXPECT_EQ(unpackFolder("\n", dir.path(), recorder.feedback()), Result::blank());
    EXPECT_EQ(list.rows(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(recorder.members.empty());
    EXPECT_TRUE(dir.names().empty());
}

TEST(PackFolder, ScansTheFolderWithATrailingSeparatorIntoAClearedListAndPacks)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("src"));
    writeFile(dir.at("src/a.txt"), "alpha");
    for (const std::string& folder : {dir.at("src"), dir.at("src") + host::folderSeparator()}) {
        VectorFileList list;
        list.append("stale");
        Recorder recorder;
        std::vector<std::string> told;
        Feedback feedback = recorder.feedback();
        feedback.scanning = [&](const std::string& text) { told.push_back(text); };

        EXPECT_EQ(packFolder(dir.at("c.fir"), folder, list, feedback), Result::done(messages::kPacked));
        EXPECT_EQ(told, std::vector<std::string>{dir.at("src") + host::folderSeparator()});
        EXPECT_EQ(list.rows(), (std::vector<std::string>{"..", "a.txt"}));
        EXPECT_EQ(std::filesystem::file_size(dir.at("c.fir")), 2 * 152 + 5u);
    }
}

TEST(PackFolder, OnlyTheLastByteDecidesTheSeparator)
{
    TempDir dir;
    VectorFileList list;
    Recorder recorder;
    std::string told;
    Feedback feedback = recorder.feedback();
    feedback.scanning = [&](const std::string& text) { told = text; };
    // The folder is told before it is scanned; whether a folder of that name
    // can exist differs between hosts and does not matter here.
    packFolder(dir.at("c.fir"), dir.path() + host::folderSeparator() + " ", list, feedback);
    EXPECT_EQ(told, dir.path() + host::folderSeparator() + " " + host::folderSeparator());
}

} // namespace
} // namespace dromlet
