// Packing where things are not as they should be: each row says how the
// pack must end, and every row checks the whole tree around the folder, so
// that an earlier container is either replaced whole or left as it was and
// nothing else changes.

#include "container/messages.h"
#include "container/start_action.h"
#include "host/file_system.h"
#include "host/interrupts.h"
#include "host/io_error.h"
#include "host/test_hooks.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dromlet {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::Recorder;
using test::TempDir;
using test::Tree;
using test::treeOf;
using test::writeFile;

//   top/src/a.txt  top/src/b.bin  top/c.fir (an earlier container)
struct Layout {
    TempDir top;
    std::string folder = top.at("src");
    std::string container = top.at("c.fir");

    Layout()
    {
        fs::create_directory(folder);
        writeFile(folder + "/a.txt", "alpha");
        writeFile(folder + "/b.bin", "beta");
        writeFile(container, "earlier container");
    }
};

struct Row {
    const char* name;
    // How the run ends: an outcome with the engine's message (or its pack
    // problems, one line each), or an input/output error code (and then no
    // message at all).
    std::optional<Outcome> outcome;
    std::string message;
    int error = 0;
    // The size of the new container when the run replaces the earlier one.
    std::optional<std::uint64_t> containerSize = {};
    // Changes the layout before the run (the folder or the container to
    // use included).
    std::function<void(Layout&)> prepare = {};
    // The file the new container takes the place of, relative to top, when
    // it is not the container path itself.
    const char* replaces = nullptr;
    // Run as a user without privileges.
    bool unprivileged = false;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

constexpr std::uint64_t kBoth = 3 * 152 + 5 + 4;

std::vector<Row> rows()
{
    std::vector<Row> rows = {
        {"PlainFolder", Outcome::Done, messages::kPacked, 0, kBoth},
        {"EmptyFolderGivesTheSignatureAlone", Outcome::Done, messages::kPacked, 0, 152,
         [](Layout& l) {
             fs::remove_all(l.folder);
             fs::create_directory(l.folder);
         }},
        {"MissingFolder", {}, "", host::kErrPathNotFound, {}, [](Layout& l) { l.folder = l.top.at("missing"); }},
        {"FolderIsAFile", {}, "", host::kErrPathNotFound, {}, [](Layout& l) { l.folder = l.container; }},
        {"ContainerIsAFolder", {}, "", host::kErrAccessDenied, {}, [](Layout& l) { l.container = l.top.path(); }},
        {"ContainerInAMissingFolder", {}, "", host::kErrPathNotFound, {},
         [](Layout& l) { l.container = l.top.at("missing/c.fir"); }},
        // A subfolder's files are members under their paths.
        {"SubfolderIsPacked", Outcome::Done, messages::kPacked, 0, kBoth + 152 + 1,
         [](Layout& l) {
             fs::create_directory(l.folder + "/sub");
             writeFile(l.folder + "/sub/c.txt", "c");
         }},
        {"NameTooLongForItsField", Outcome::Failed, "Path too long to store (81 of 80 bytes): " + std::string(81, 'n'), 0, {},
         [](Layout& l) { writeFile(l.folder + "/" + std::string(81, 'n'), "n"); }},
        {"MemberTooLarge", Outcome::Failed, "File too large to store (2147483648 of at most 2147483647 bytes): huge.bin", 0,
         {},
         [](Layout& l) {
             writeFile(l.folder + "/huge.bin", "");
             fs::resize_file(l.folder + "/huge.bin", std::uint64_t{1} << 31);
         }},
        // The earlier container inside the folder is not packed into the new.
        {"EarlierContainerInTheFolder", Outcome::Done, messages::kPacked, 0, kBoth,
         [](Layout& l) {
             l.container = l.folder + "/c.fir";
             writeFile(l.container, "earlier container");
         }},
        {"ReadOnlyMember", Outcome::Done, messages::kPacked, 0, kBoth,
         [](Layout& l) { test::makeReadOnly(l.folder + "/a.txt"); }},
    };
#ifndef _WIN32
    const std::vector<Row> posixRows = {
        // A member that cannot be read stops the pack before anything is
        // written, in a subfolder as in the top one.
        {"FifoInASubfolderStopsBeforeWriting", Outcome::Failed, "FIFO, not a file: sub\\pipe", 0, {},
         [](Layout& l) {
             fs::create_directory(l.folder + "/sub");
             ::mkfifo((l.folder + "/sub/pipe").c_str(), 0644);
         }},
        // No reader ever comes: the pack must neither wait nor write.
        {"ContainerIsAFifo", {}, "", host::kErrAccessDenied, {},
         [](Layout& l) {
             fs::remove(l.container);
             ::mkfifo(l.container.c_str(), 0644);
         }},
        {"ContainerIsADevice", {}, "", host::kErrAccessDenied, {}, [](Layout& l) { l.container = "/dev/full"; }},
        {"ContainerIsTheNullDevice", Outcome::Done, messages::kPacked, 0, {},
         [](Layout& l) { l.container = "/dev/null"; }},
        // A link of the user's own is followed: what it leads to is replaced.
        {"ContainerIsALink", Outcome::Done, messages::kPacked, 0, kBoth,
         [](Layout& l) {
             fs::create_symlink("c.fir", l.top.at("link.fir"));
             l.container = l.top.at("link.fir");
         },
         "c.fir"},
        // Windows would keep one of the two.
        {"NamesWindowsTakesAsOne", Outcome::Failed, "b.BIN and b.bin would be one file on Windows", 0, {},
         [](Layout& l) { writeFile(l.folder + "/b.BIN", "2"); }},
        {"NamesApartByTrailingBlank", Outcome::Failed,
         "Name ending in a dot or a blank, which Windows drops: b.bin \nb.bin and b.bin  would be one file on Windows", 0,
         {},
         [](Layout& l) { writeFile(l.folder + "/b.bin ", "2"); }},
        // A name holding "\" would lead out of the folder: nothing outside it
        // is read, and nothing is written.
        {"BackslashNameLeadingOut", Outcome::Failed, "Name holding \"\\\", which every reader splits at: ..\\secret.txt",
         0, {},
         [](Layout& l) {
             writeFile(l.top.at("secret.txt"), "outside");
             writeFile(l.folder + "/..\\secret.txt", "inside");
         }},
        // Another name of the container's file is an ordinary member: only
        // the container's own entry is passed over.
        {"ContainerIsAHardLinkOfAMember", Outcome::Done, messages::kPacked, 0, kBoth,
         [](Layout& l) {
             fs::remove(l.container);
             fs::create_hard_link(l.folder + "/b.bin", l.container);
         }},
        // Where no temporary file can be made beside it, a container this
        // user may write is refused, never written in place.
        {"ContainerInAFolderThatTakesNoFile", {}, "", host::kErrAccessDenied, {},
         [](Layout& l) {
             fs::permissions(l.top.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
             fs::permissions(l.container, fs::perms::all);
         },
         nullptr, true},
        // The member is found before the container is begun.
        {"ContainerInAFolderThatTakesNoFileWithAFailingMember", Outcome::Failed,
         "File cannot be read (File access denied): a.txt", 0, {},
         [](Layout& l) {
             fs::permissions(l.top.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
             fs::permissions(l.container, fs::perms::all);
             fs::permissions(l.folder + "/a.txt", fs::perms::owner_read | fs::perms::owner_write);
         },
         nullptr, true},
        // Not even root lists a folder without the right to: run unprivileged.
        {"UnreadableFolder", {}, "", host::kErrAccessDenied, {},
         [](Layout& l) {
             fs::permissions(l.top.path(), fs::perms::all);
             fs::permissions(l.container, fs::perms::all);
             fs::permissions(l.folder, fs::perms::owner_all | fs::perms::others_exec);
         },
         nullptr, true},
    };
    rows.insert(rows.end(), posixRows.begin(), posixRows.end());
#endif
    return rows;
}

class HostilePack : public testing::TestWithParam<Row> {};

TEST_P(HostilePack, EndsAsExpectedAndLeavesTheEarlierContainerOrAWholeOne)
{
    const Row& row = GetParam();
    Layout layout;
    if (row.prepare) row.prepare(layout);
    // The 2 GiB sparse member is known by its identity: reading it would
    // take most of the table's time.
    const Tree before = treeOf(layout.top.path(), test::LargeFiles::ByIdentity);

    Recorder recorder;
    std::optional<Outcome> outcome;
    std::string told;
    const auto run = [&] {
        VectorFileList list;
        outcome = recorder.outcome(packFolder(layout.container, layout.folder, list, recorder.feedback()));
        for (const std::string& message : recorder.messages) told += (told.empty() ? "" : "\n") + message;
        // What an unprivileged run can tell its parent: the error, or whether
        // it ended as expected (-1 when not).
        if (recorder.errorCode == 0 && row.error == 0 && (outcome != row.outcome || told != row.message)) return -1;
        return recorder.errorCode;
    };
    int error = 0;
#ifndef _WIN32
    if (row.unprivileged)
        error = test::asUnprivilegedUser(run);
    else
#endif
        error = run();

    EXPECT_EQ(error, row.error);
    if (row.error == 0 && !row.unprivileged) {
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(told, row.message);
    }
    Tree expected = before;
    const Tree after = treeOf(layout.top.path(), test::LargeFiles::ByIdentity);
    if (row.containerSize) {
        const std::string name = row.replaces ? row.replaces
                                              : fs::path(layout.container).lexically_relative(layout.top.path()).generic_string();
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_EQ(fs::file_size(layout.top.at(name)), *row.containerSize);
        expected[name] = after.at(name);
    }
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(BadPlaces, HostilePack, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Another user plants a link at the container's name in a sticky folder that
// everyone may write (/tmp/shared/c.fir -> /home/victim/precious.txt): the
// victim's pack never replaces what it leads to, nor the link, and says
// "File access denied"; a link of the victim's own there is followed. The
// victim is an unprivileged user, as another user's link takes root to plant.
TEST(PackIntoASharedFolder, FollowsOnlyALinkThatIsNotAnotherUsersThere)
{
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link takes root";
    constexpr uid_t kVictim = 65534;  // as test::asUnprivilegedUser runs
    constexpr uid_t kOther = 54321;
    for (const uid_t linkOwner : {kOther, kVictim}) {
        SCOPED_TRACE(linkOwner == kOther ? "planted by another user" : "the victim's own");
        Layout l;
        fs::permissions(l.top.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
        const std::string shared = l.top.at("shared");
        const std::string home = l.top.at("victim");
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        fs::create_directory(home);
        writeFile(home + "/precious.txt", "precious");
        ASSERT_EQ(::chown(home.c_str(), kVictim, kVictim), 0);
        ASSERT_EQ(::chown((home + "/precious.txt").c_str(), kVictim, kVictim), 0);
        l.container = shared + "/c.fir";
        fs::create_symlink(home + "/precious.txt", l.container);
        ASSERT_EQ(::lchown(l.container.c_str(), linkOwner, linkOwner), 0);
        Tree expected = treeOf(l.top.path());

        const int error = test::asUnprivilegedUser([&] {
            VectorFileList list;
            Recorder recorder;
            const Outcome outcome = recorder.outcome(packFolder(l.container, l.folder, list, recorder.feedback()));
            return outcome == Outcome::Done ? 0 : recorder.errorCode == 0 ? 100 : recorder.errorCode;
        });
        Tree after = treeOf(l.top.path());
        if (linkOwner == kOther) {
            EXPECT_EQ(error, host::kErrAccessDenied);
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(fs::file_size(home + "/precious.txt"), kBoth);
            after.erase("victim/precious.txt");
            expected.erase("victim/precious.txt");
        }
        EXPECT_EQ(after, expected);
    }
}

// Blocks the calling process for good once `pieces` pieces were copied,
// after telling `ready` so.
void stopAfterPieces(int pieces, int ready)
{
    host::setCopyPieceHook([pieces, ready, count = 0]() mutable {
        if (++count <= pieces) return;
        const char byte = 1;
        if (::write(ready, &byte, 1) != 1) ::_exit(3);
        for (;;) ::pause();
    });
}

// Waits for the child to say it is ready, or to end.
bool waitForReady(int ready)
{
    char byte = 0;
    return ::read(ready, &byte, 1) == 1;
}

// Where it fits, the sparse member and the pack go to memory.
std::string scratchFolder()
{
    return fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
}

TEST(KilledPack, LeavesTheEarlierContainerWhole)
{
    const std::string work = scratchFolder() + "/dromlet-killed-pack-" + std::to_string(::getpid());
    fs::create_directories(work + "/src");
    writeFile(work + "/src/big.bin", "");
    fs::resize_file(work + "/src/big.bin", std::uint64_t{256} << 20);
    writeFile(work + "/c.fir", "earlier container");
    const Tree before = treeOf(work);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        stopAfterPieces(3, pipeEnds[1]);
        VectorFileList list;
        Recorder recorder;
        packFolder(work + "/c.fir", work + "/src", list, recorder.feedback());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    const bool ready = waitForReady(pipeEnds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeEnds[0]);

    EXPECT_TRUE(ready) << "the child ended before its third piece";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(treeOf(work), before);
    fs::remove_all(work);
}

// A named temporary file (as on a file system without unnamed ones) is gone
// once a signal has ended the process that held it.
TEST(InterruptedProcess, LeavesNoNamedTemporaryFile)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        writeFile(dir.at("t.bin"), "earlier");
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            host::installInterruptCleanup();
            host::setNamedTemporariesOnly(true);
            const auto replacement = host::createReplacement(dir.at("t.bin"));
            replacement->file().write("torn", 4);
            const char byte = 1;
            if (::write(pipeEnds[1], &byte, 1) != 1) ::_exit(3);
            for (;;) ::pause();
        }
        ::close(pipeEnds[1]);
        ASSERT_TRUE(waitForReady(pipeEnds[0]));
        ::close(pipeEnds[0]);
        EXPECT_EQ(dir.names().size(), 2u) << "the temporary file is there while the child lives";
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"t.bin"}) << signal;
        EXPECT_EQ(readFile(dir.at("t.bin")), "earlier");
    }
}
#endif

} // namespace
} // namespace dromlet
