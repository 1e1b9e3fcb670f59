/*
 * Builds containers in temporary folders, unpacks them with UnpackFile and compares what is then
 * on disk with what the container's records call for. ContainerBuilder supplies the bytes, a
 * Recorder collects the outcome, messages, error code and error path of each call, and filesIn or
 * namesIn reads the target folder back. Faults in the container's content are expected as a
 * message, failures of the file system as a code with no message. The flush hook and the
 * durable-writes switch outlive the test that sets them, so that test puts both back. The last
 * part, for POSIX systems, brings in size limits, file locks, open-file limits and symbolic links.
 */
#include "container/messages.h"
#include "container/pack.h"
#include "container/scan.h"
#include "container/unpack.h"
#include "host/io_error.h"
#include "host/file_system.h"
#include "host/path_syntax.h"
#include "host/test_hooks.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <map>


namespace dromlet {
namespace {

using test::ContainerBuilder;
using test::errorCodeOf;
using test::namesIn;
using test::readFile;
using test::Recorder;
using test::TempDir;
using test::writeFile;

using Files = std::map<std::string, std::string>;

// Maps each name in the folder to its content, so one comparison finds missing, extra and changed
// files alike, a leftover temporary file among them. namesIn lists subfolders too, so use this
// only on folders that hold nothing but files.
Files filesIn(const std::string& folder)
{
    Files files;
    for (const auto& name : namesIn(folder)) files[name] = readFile(folder + "/" + name);
    return files;
}

TEST(UnpackFile, RecreatesWhatWasPackedIncludingMembersLargerThanTheBuffer)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("in"));
    std::filesystem::create_directories(dir.at("out"));
    // The 17 bytes past 3 MiB leave a short last piece for any power-of-two buffer from 32 bytes
    // up.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The i / 4096 term shifts the pattern by one for each 4096 bytes: byte 0 is 0, while byte
    // 4096 is 28672 + 1, which is 1 in the low eight bits. Neighbouring blocks therefore differ,
    // and one written twice or out of place shows up. The whole pattern repeats after 1 MiB.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    writeFile(dir.at("in/big.img"), big);
    writeFile(dir.at("in/small.txt"), "small");
    writeFile(dir.at("in/zero.ini"), "");

    VectorFileList list;
    ScanDir(dir.at("in") + host::folderSeparator(), list, {});
    Recorder recorder;
    // ASSERT, because without a packed container the unpack below would have nothing to tell.
    ASSERT_EQ(recorder.outcome(
                  PackFiles(dir.at("in") + host::folderSeparator(), dir.at("c.fir"), list, recorder.feedback())),
              Outcome::Done);
    ASSERT_EQ(recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback())), Outcome::Done);

    // One recorder serves both calls, so the messages must stand in call order, one for the pack
    // and one for the unpack.
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{messages::kPacked, messages::kUnpacked}));
    // The member of length 0 comes back as an empty file.
    EXPECT_EQ(filesIn(dir.at("out")), (Files{{"big.img", big}, {"small.txt", "small"}, {"zero.ini", ""}}));
}

// One container and the complete state expected after unpacking it: files lists everything the
// folder may hold, and message is the single message of the run, whether it succeeds or fails.
struct ReadCase {
    const char* what;
    std::string container;
    Outcome outcome;
    const char* message;
    Files files;
};

TEST(UnpackFile, ReadsRecordAfterRecordUntilTheEndOrTheFirstDamage)
{
    // The lambda returns a builder by value, so each case extends its own copy and no record leaks
    // from one case into the next.
    const auto withA = [] { return ContainerBuilder().signature().member("a.txt", "AAA"); };
    // The failing cases all start with a good a.txt, which has to survive the failure after it.
    // Where a record itself is unusable (10 bytes of it, or a size of -1) the message is kDamaged;
    // where the record is sound but promises 10 bytes and only 5 follow, it is kReadError, and no
    // partial b.img may remain.
    const std::vector<ReadCase> cases = {
        {"empty file", "", Outcome::Done, messages::kUnpacked, {}},
        {"signature alone", ContainerBuilder().signature().bytes(), Outcome::Done, messages::kUnpacked, {}},
        {"whole container", withA().member("b.img", "BB").bytes(), Outcome::Done, messages::kUnpacked,
         {{"a.txt", "AAA"}, {"b.img", "BB"}}},
        {"record cut 10 bytes in", withA().raw(std::string(10, 'r')).bytes(), Outcome::Failed, messages::kDamaged,
         {{"a.txt", "AAA"}}},
        {"data cut short", withA().record(10, "b.img").raw("12345").bytes(), Outcome::Failed,
         messages::kReadError, {{"a.txt", "AAA"}}},
        {"negative size", withA().record(-1, "b.img").raw("12345").bytes(), Outcome::Failed, messages::kDamaged,
         {{"a.txt", "AAA"}}},
        {"zero size makes an empty file", withA().record(0, "z.txt").bytes(), Outcome::Done, messages::kUnpacked,
         {{"a.txt", "AAA"}, {"z.txt", ""}}},
        {"a second signature makes no file", withA().signature().bytes(), Outcome::Done, messages::kUnpacked,
         {{"a.txt", "AAA"}}},
        {"later entry of the same name wins", withA().member("a.txt", "second").bytes(), Outcome::Done,
         messages::kUnpacked, {{"a.txt", "second"}}},
    };
    for (const ReadCase& c : cases) {
        // A new folder for each case keeps a.txt of one case from passing as the result of the
        // next.
        TempDir dir;
        std::filesystem::create_directory(dir.at("out"));
        writeFile(dir.at("c.fir"), c.container);
        Recorder recorder;
        EXPECT_EQ(recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback())), c.outcome)
            << c.what;
        EXPECT_EQ(recorder.messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(filesIn(dir.at("out")), c.files) << c.what;
    }
}

TEST(UnpackFile, FolderTextWithOrWithoutTrailingSeparatorNamesTheSameFile)
{
    TempDir dir;
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("boot.img", "img").bytes());
    Recorder recorder;
    // The outcome is not compared here; the file read back below shows where the member went.
    // Other tests pass the folder without the separator.
    recorder.outcome(UnpackFile(dir.at("c.fir"), dir.path() + host::folderSeparator(), recorder.feedback()));
    EXPECT_EQ(readFile(dir.at("boot.img")), "img");
}

TEST(UnpackFile, FailuresOfTheFileSystemStopWithTheirCode)
{
    TempDir dir;
    const std::string container = ContainerBuilder().signature().member("m.bin", "new").bytes();
    writeFile(dir.at("c.fir"), container);
    Recorder recorder;
    // Hands back only the error code, since each case here differs in the code alone; the messages
    // pile up in the shared recorder for the check at the end.
    const auto unpack = [&](const std::string& from, const std::string& to) {
        recorder.outcome(UnpackFile(from, to, recorder.feedback()));
        return recorder.errorCode;
    };

    EXPECT_EQ(unpack(dir.at("missing.fir"), dir.path()), host::kErrFileNotFound);
    // A missing folder is made; a file in its place is not a folder.
    writeFile(dir.at("afile"), "a file");
    EXPECT_EQ(unpack(dir.at("c.fir"), dir.at("afile")), host::kErrPathNotFound);
    EXPECT_EQ(unpack(dir.at("c.fir"), dir.at("afile/below")), host::kErrPathNotFound);
    EXPECT_FALSE(std::filesystem::exists(dir.at("m.bin")));

    // An existing read-only file or folder of the member's name stays as it was.
    std::filesystem::create_directory(dir.at("ro"));
    writeFile(dir.at("ro/m.bin"), "earlier");
    test::makeReadOnly(dir.at("ro/m.bin"));
    EXPECT_EQ(unpack(dir.at("c.fir"), dir.at("ro")), host::kErrAccessDenied);
    EXPECT_EQ(readFile(dir.at("ro/m.bin")), "earlier");
    std::filesystem::create_directories(dir.at("dirs/m.bin"));
    // A folder in the file's place gives the same code as the read-only file above.
    EXPECT_EQ(unpack(dir.at("c.fir"), dir.at("dirs")), host::kErrAccessDenied);
    // None of the five failed calls may have sent a message, neither success nor damage.
    EXPECT_TRUE(recorder.messages.empty());
}

// Temporary files left by a killed pack or unpack are removed from each
// folder the unpack writes into once nobody writes them; nothing else is.
TEST(UnpackFile, RemovesStaleTemporaryFilesOfTheFoldersItWritesIn)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("out/sub"));
    std::filesystem::create_directories(dir.at("out/other"));
    // The time is set after the write, since writing would make the file recent again. Five
    // minutes back is old enough here to count as abandoned, unlike the file written a moment ago
    // further down.
    const auto stale = [&](const std::string& path) {
        writeFile(dir.at(path), "partial");
        std::filesystem::last_write_time(dir.at(path),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    };
    stale("out/.fir-0123456789abcdef.part");
    stale("out/sub/.fir-fedcba9876543210.part");
    // Not ours by its name; in a folder nothing is written in.
    stale("out/.fir-0123.part");
    stale("out/other/.fir-0000000000000000.part");
    // Made a moment ago: its writer may not have locked it yet.
    writeFile(dir.at("out/.fir-1111111111111111.part"), "being written");
    // One member goes to out and one to out/sub, so these two folders are to be cleaned, while
    // out/other is not written in and keeps its file.
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("a.txt", "a").member("sub\\b.txt", "b").bytes());

    Recorder recorder;
    EXPECT_EQ(recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback())), Outcome::Done);
    EXPECT_EQ(namesIn(dir.at("out")),
              (std::vector<std::string>{".fir-0123.part", ".fir-1111111111111111.part", "a.txt", "other", "sub"}));
    EXPECT_EQ(namesIn(dir.at("out/sub")), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(namesIn(dir.at("out/other")), std::vector<std::string>{".fir-0000000000000000.part"});
}

// A flush that fails is a failed write: the earlier file stays, the error
// names the file; with durable writes off nothing is flushed.
TEST(UnpackFile, FailedFlushNamesTheFileAndKeepsTheEarlierOne)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("out"));
    writeFile(dir.at("out/b.txt"), "earlier");
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("a.txt", "a").member("b.txt", "b").bytes());
    // Joined with the host's separator because the hook compares the whole text: the flush is
    // reported under the member's final path, not under a temporary name.
    const std::string failing = dir.at("out") + host::folderSeparator() + "b.txt";
    host::setFlushFailure([&](const std::string& path) { return path == failing; });

    Recorder recorder;
    EXPECT_EQ(recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback())), Outcome::Failed);
    EXPECT_NE(recorder.errorCode, 0);
    EXPECT_EQ(recorder.errorPath, failing);
    // Members are put in place one by one: a.txt came before the failure and stays, while b.txt
    // still has its earlier content.
    EXPECT_EQ(filesIn(dir.at("out")), (Files{{"a.txt", "a"}, {"b.txt", "earlier"}}));

    // The failing hook is still set, so the unpack can only succeed if it flushes nothing.
    host::setDurableWrites(false);
    EXPECT_EQ(recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback())), Outcome::Done);
    host::setDurableWrites(true);
    // The hook refers to the local variable failing and must be cleared before that goes out of
    // scope. The checks above are EXPECT, not ASSERT, so that a failed one still reaches these
    // resets.
    host::setFlushFailure(nullptr);
    EXPECT_EQ(filesIn(dir.at("out")), (Files{{"a.txt", "a"}, {"b.txt", "b"}}));
}

TEST(UnpackFile, ReadOnlyContainerUnpacks)
{
    TempDir dir;
    writeFile(dir.at("ro.fir"), ContainerBuilder().signature().member("m.bin", "new").bytes());
    test::makeReadOnly(dir.at("ro.fir"));
    Recorder recorder;
    EXPECT_EQ(recorder.outcome(UnpackFile(dir.at("ro.fir"), dir.path(), recorder.feedback())), Outcome::Done);
    EXPECT_EQ(readFile(dir.at("m.bin")), "new");
}

TEST(UnpackFile, NameLeadingOutOfTheFolderIsRefused)
{
    // Both separators count on every platform. In "a\\..\\..\\x" the steps lead one folder down,
    // back to out, then above it, so the name is refused although it starts inside. ".." and the
    // empty name leave no file to write.
    for (const char* name : {"..\\x", "../x", "a\\..\\..\\x", "sub/../../x", "..", ""}) {
        TempDir dir;
        std::filesystem::create_directories(dir.at("out/sub"));
        writeFile(dir.at("c.fir"), ContainerBuilder().signature().member(name, "evil").bytes());
        Recorder recorder;
        EXPECT_EQ(errorCodeOf(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback())),
                  host::kErrPathNotFound)
            << name;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"c.fir", "out"})) << name;
        // The refusal comes before anything is made: not even the leading folder "a" may appear.
        EXPECT_EQ(namesIn(dir.at("out")), std::vector<std::string>{"sub"}) << name;
    }
}

#ifndef _WIN32
TEST(UnpackFilePosix, FileSizeLimitNamesTheMemberKeepsTheEarlierFileAndLeavesNoTemporaryFile)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("out"));
    writeFile(dir.at("out/big.bin"), "earlier");
    // Written before the limit is set, since the container itself is larger than the 50000 bytes
    // then allowed.
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("big.bin", std::string(100000, 'n')).bytes());
    Recorder recorder;
    Outcome outcome;
    {
        // The inner block ends the limit's life before the results are checked, which is why
        // outcome is declared outside it.
        const test::FileSizeLimit limit(50000);
        outcome = recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback()));
    }
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(recorder.errorCode, host::kErrFileTooLarge);
    EXPECT_EQ(recorder.errorPath, dir.at("out") + "/big.bin");
    EXPECT_EQ(filesIn(dir.at("out")), (Files{{"big.bin", "earlier"}}));
}

// A temporary file another process is writing holds a lock on it: it is
// left, however old.
TEST(UnpackFilePosix, LeavesTemporaryFilesThatAreLocked)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("out"));
    const std::string held = dir.at("out/.fir-2222222222222222.part");
    writeFile(held, "being written");
    // Made old on purpose, so that only the lock can be what keeps the file.
    std::filesystem::last_write_time(held, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    const int fd = ::open(held.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file, not the process, so this descriptor stands in for
    // another writer even within the same process. Closing it releases the lock, so it stays open
    // until the unpack is over.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("a.txt", "a").bytes());
    Recorder recorder;
    EXPECT_EQ(recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback())), Outcome::Done);
    ::close(fd);
    EXPECT_EQ(namesIn(dir.at("out")), (std::vector<std::string>{".fir-2222222222222222.part", "a.txt"}));
}

// However few files the process may hold open (ulimit -n, which sets the
// hard limit too), the unpack with workers does what the one-thread one
// does: the write-behind holds no more than the limit leaves room for, and
// none where too few. Each limit in a child process, which may lower its
// hard limit for good.
TEST(UnpackFilePosix, WorkersUnpackUnderALowLimitOfOpenFiles)
{
    TempDir dir;
    ContainerBuilder container;
    container.signature();
    // Odd numbers go to sub and even ones to out, 150 each; with the folder sub itself, out then
    // lists 151 names.
    for (int i = 0; i < 300; ++i)
        container.member((i % 2 ? "sub\\m" : "m") + std::to_string(i) + ".bin", std::string(100 + i, 'x'));
    writeFile(dir.at("c.fir"), container.bytes());
    for (const rlim_t most : {20, 40, 64}) {
        // Clears the previous round's files, so the counts below come from this limit alone. On
        // the first round there is nothing to remove, which is no error, and the unpack makes the
        // folder itself.
        std::filesystem::remove_all(dir.at("out"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, which runs no destructors, so it cannot remove the
        // temporary folder the parent still needs. Its exit code carries the result: 0 done, 1 too
        // many open files, 2 any other failure, 3 the limit could not be set.
        if (child == 0) {
            const rlimit low{most, most};
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0) ::_exit(3);
            Recorder recorder;
            const Result result = UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback());
            ::_exit(result.outcome == Outcome::Done ? 0 : result.ioError == host::kErrTooManyOpenFiles ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // False if a signal ended the child, in which case the exit code below means nothing.
        EXPECT_TRUE(WIFEXITED(status)) << most;
        EXPECT_EQ(WEXITSTATUS(status), 0) << most << " (1: too many open files)";
        EXPECT_EQ(namesIn(dir.at("out")).size(), 151u) << most;
        EXPECT_EQ(namesIn(dir.at("out/sub")).size(), 150u) << most;
    }
}

TEST(UnpackFilePosix, MemberReplacesALinkNotTheFileItPointsTo)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("out"));
    writeFile(dir.at("target"), "untouched");
    // The link leads outside the unpack folder, so writing through it would change a file the
    // container has no member for.
    std::filesystem::create_symlink(dir.at("target"), dir.at("out/m.bin"));
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("m.bin", "new").bytes());
    Recorder recorder;
    recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback()));
    EXPECT_EQ(readFile(dir.at("target")), "untouched");
    // is_symlink looks at the entry itself without following it, so this shows that the link was
    // replaced by a regular entry.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.at("out/m.bin")));
    EXPECT_EQ(readFile(dir.at("out/m.bin")), "new");
}
#endif

} // namespace
} // namespace dromlet
