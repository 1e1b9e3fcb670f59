// The look before an unpack writes anything: every target that would stop it
// half-way named at once with nothing written, the files changed after the
// container was made found, and what becomes of files already there.

#include "container/messages.h"
#include "container/unpack.h"
#include "container/unpack_targets.h"
#include "host/io_error.h"
#include "host/path_syntax.h"
#include "host/target_look.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

namespace dromlet {
namespace {

namespace fs = std::filesystem;
using test::ContainerBuilder;
using test::readFile;
using test::TempDir;
using test::Tree;
using test::treeOf;
using test::writeFile;

// Moves the modification time of `path` by `by` from the container's.
void setTimeFrom(const std::string& path, const std::string& container, std::chrono::seconds by)
{
    fs::last_write_time(path, fs::last_write_time(container) + by);
}

// The paths a failed result names, its others too.
std::set<std::string> namedPaths(const Result& result)
{
    std::set<std::string> paths{result.path};
    for (const Result& other : result.others) paths.insert(other.path);
    return paths;
}

TEST(UnpackTargets, EveryTargetThatWouldStopTheUnpackIsNamedBeforeAnythingIsWritten)
{
    TempDir dir;
    const std::string out = dir.at("out");
    const char sep = host::folderSeparator();
    fs::create_directories(out + "/folder.bin");
    fs::create_directories(out + "/sub");
    writeFile(out + "/plain", "a file");
    writeFile(out + "/ro.txt", "earlier");
    test::makeReadOnly(out + "/ro.txt");
    // Each kind of target once, after a good member, and one member the
    // container itself gets in the way of; the damage at the end is met
    // only by the unpack itself.
    writeFile(dir.at("c.fir"), ContainerBuilder()
                                   .signature()
                                   .member("good.txt", "good")
                                   .member("ro.txt", "new")             // read-only file
                                   .member("folder.bin", "new")         // a folder where the file goes
                                   .member("plain\\below.txt", "new")   // a file where a folder goes
                                   .member("x", "new")
                                   .member("x\\y", "new")               // a file an earlier member writes
                                   .member("..\\up.txt", "new")         // a refused name
                                   .member("ro.txt", "again")           // named once
                                   .member("sub\\fine.txt", "fine")
                                   .raw(std::string(10, 'r'))
                                   .bytes());
    const Tree before = treeOf(out);

    const Result result = UnpackFile(dir.at("c.fir"), out, {});
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.ioError, host::kErrAccessDenied);
    EXPECT_EQ(result.path, out + sep + "ro.txt");
    EXPECT_EQ(namedPaths(result), (std::set<std::string>{out + sep + "ro.txt", out + sep + "folder.bin",
                                                         out + sep + "plain" + sep + "below.txt",
                                                         out + sep + "x" + sep + "y", out + sep + "..\\up.txt"}));
    EXPECT_EQ(result.others.size(), 4u);
    EXPECT_EQ(result.others[1].ioError, host::kErrNotAFolder);
    EXPECT_EQ(result.others[3].ioError, host::kErrPathNotFound);
    EXPECT_EQ(treeOf(out), before);
    EXPECT_FALSE(fs::exists(dir.at("up.txt")));

    // Without them, the damage ends the unpack as it always has: after what
    // came before it.
    writeFile(dir.at("d.fir"),
              ContainerBuilder().signature().member("good.txt", "good").raw(std::string(10, 'r')).bytes());
    const Result damaged = UnpackFile(dir.at("d.fir"), out, {});
    EXPECT_EQ(damaged.outcome, Outcome::Failed);
    EXPECT_EQ(damaged.message, messages::kDamaged);
    EXPECT_EQ(readFile(out + "/good.txt"), "good");
}

TEST(UnpackTargets, FilesChangedAfterTheContainerAreFoundNewestFirstAndAnUnpackNeverMakesOne)
{
    TempDir dir;
    const std::string out = dir.at("out");
    writeFile(dir.at("c.fir"), ContainerBuilder()
                                   .signature()
                                   .member("old.txt", "o")
                                   .member("new.txt", "n")
                                   .member("newest.txt", "nn")
                                   .member("missing.txt", "m")
                                   .bytes());
    fs::create_directory(out);
    for (const char* name : {"old.txt", "new.txt", "newest.txt"}) writeFile(out + "/" + name, "edited");
    setTimeFrom(out + "/old.txt", dir.at("c.fir"), std::chrono::seconds(-60));
    setTimeFrom(out + "/new.txt", dir.at("c.fir"), std::chrono::seconds(60));
    setTimeFrom(out + "/newest.txt", dir.at("c.fir"), std::chrono::seconds(120));

    const TargetsLook look = lookAtTargets(dir.at("c.fir"), out, ExistingFiles::Replace, {}, {});
    EXPECT_EQ(look.result, Result::done());
    ASSERT_EQ(look.newer.size(), 2u);
    EXPECT_EQ(look.newer[0].name, "newest.txt");
    EXPECT_EQ(look.newer[1].name, "new.txt");
    EXPECT_TRUE(look.kept.empty());
    EXPECT_EQ(readFile(out + "/new.txt"), "edited");

    // The files written take the container's time: unpacking it again
    // finds nothing newer.
    ASSERT_EQ(UnpackFile(dir.at("c.fir"), out, {}).outcome, Outcome::Done);
    EXPECT_EQ(fs::last_write_time(out + "/new.txt"), fs::last_write_time(dir.at("c.fir")));
    EXPECT_TRUE(lookAtTargets(dir.at("c.fir"), out, ExistingFiles::Replace, {}, {}).newer.empty());
}

// What each choice does with an old file (changed before the container), a
// newer one, a read-only one, and a member with no file yet.
TEST(UnpackTargets, ExistingFilesAreReplacedOrKeptAsChosen)
{
    struct Case {
        ExistingFiles existing;
        Tree after;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {ExistingFiles::KeepOld,
         {{"fresh.txt", "file: F"}, {"new.txt", "file: edited"}, {"old.txt", "file: edited"}, {"ro.txt", "file: edited"}},
         {"old.txt", "new.txt", "ro.txt"}},
        {ExistingFiles::SkipOld,
         {{"fresh.txt", "file: F"}, {"new.txt", "file: edited"}, {"old.txt", "file: edited"}, {"ro.txt", "file: edited"}},
         {"old.txt", "new.txt", "ro.txt"}},
        {ExistingFiles::KeepNewer,
         {{"fresh.txt", "file: F"}, {"new.txt", "file: edited"}, {"old.txt", "file: O"}, {"ro.txt", "file: edited"}},
         {"new.txt", "ro.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.existing));
        TempDir dir;
        const std::string out = dir.at("out");
        writeFile(dir.at("c.fir"), ContainerBuilder()
                                       .signature()
                                       .member("old.txt", "O")
                                       .member("new.txt", "N")
                                       .member("ro.txt", "R")
                                       .member("fresh.txt", "F")
                                       .bytes());
        fs::create_directory(out);
        for (const char* name : {"old.txt", "new.txt", "ro.txt"}) writeFile(out + "/" + name, "edited");
        setTimeFrom(out + "/old.txt", dir.at("c.fir"), std::chrono::seconds(-60));
        setTimeFrom(out + "/new.txt", dir.at("c.fir"), std::chrono::seconds(60));
        setTimeFrom(out + "/ro.txt", dir.at("c.fir"), std::chrono::seconds(60));
        test::makeReadOnly(out + "/ro.txt");
        std::vector<std::string> kept;
        Feedback feedback;
        feedback.kept = [&](const std::string& name, const std::string& path) {
            kept.push_back(name);
            EXPECT_EQ(path, out + host::folderSeparator() + name);
        };
        EXPECT_EQ(UnpackFile(dir.at("c.fir"), out, feedback, {}, c.existing), Result::done(messages::kUnpacked));
        EXPECT_EQ(treeOf(out), c.after);
        EXPECT_EQ(kept, c.kept);
    }
    // Replacing, the read-only file stops the unpack before anything is
    // written.
    TempDir dir;
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("a.txt", "A").member("ro.txt", "R").bytes());
    fs::create_directory(dir.at("out"));
    writeFile(dir.at("out/ro.txt"), "edited");
    test::makeReadOnly(dir.at("out/ro.txt"));
    EXPECT_EQ(UnpackFile(dir.at("c.fir"), dir.at("out"), {}).ioError, host::kErrAccessDenied);
    EXPECT_EQ(treeOf(dir.at("out")), (Tree{{"ro.txt", "file: edited"}}));
}

} // namespace
} // namespace dromlet
