#include "container/messages.h"
#include "container/pack.h"
#include "container/scan.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_syntax.h"
#include "host/test_hooks.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>

namespace dromlet {
namespace {

using test::readFile;
using test::Recorder;
using test::TempDir;
using test::writeFile;

std::string field(const std::string& container, std::size_t recordOffset, std::size_t offset, std::size_t width)
{
    return container.substr(recordOffset + offset, width);
}

// Packs `rows` (row 0 is never packed) from `folder` into `container`.
Outcome pack(const std::string& folder, const std::string& container, const std::vector<std::string>& rows,
             Recorder& recorder)
{
    VectorFileList list;
    for (const auto& row : rows) list.append(row);
    return recorder.outcome(PackFiles(folder + host::folderSeparator(), container, list, recorder.feedback()));
}

TEST(PackFiles, WorkedExampleByteForByte)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("fw"));
    writeFile(dir.at("fw/boot.img"), "abc");
    writeFile(dir.at("fw/notes.txt"), "hello");
    writeFile(dir.at("fw/setup.ini"), "a=1\r\n");

    VectorFileList list;
    ScanDir(dir.at("fw") + host::folderSeparator(), list, {});
    Recorder recorder;
    EXPECT_EQ(recorder.outcome(
                  PackFiles(dir.at("fw") + host::folderSeparator(), dir.at("out.fir"), list, recorder.feedback())),
              Outcome::Done);

    using namespace std::string_view_literals;
    const std::string expected =
        test::recordBytes(0, "Header\0"sv, "FirFileSignature\0"sv, "--\0"sv) +
        test::recordBytes(3, "Bank\0r\0"sv, "bootimg\0ignature\0"sv, "boot.img\0"sv) + "abc" +
        test::recordBytes(5, "Bank\0r\0"sv, "notestxt\0gnature\0"sv, "notes.txt\0"sv) + "hello" +
        test::recordBytes(5, "Resource\0"sv, "setupini\0gnature\0"sv, "setup.ini\0"sv) + "a=1\r\n";
    const std::string actual = readFile(dir.at("out.fir"));
    EXPECT_EQ(actual.size(), 621u);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{messages::kPacked});
}

TEST(PackFiles, ListOfAtMostOneRowGivesTheSignatureAlone)
{
    for (const std::vector<std::string>& rows : {std::vector<std::string>{}, std::vector<std::string>{".."}}) {
        TempDir dir;
        Recorder recorder;
        EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), rows, recorder), Outcome::Done);
        EXPECT_EQ(readFile(dir.at("out.fir")).size(), 152u);
        EXPECT_EQ(recorder.messages, std::vector<std::string>{messages::kPacked});
    }
}

TEST(PackFiles, KindIsSetForThreeExactExtensionsAndCarriedOverOtherwise)
{
    TempDir dir;
    for (const char* name : {"BOOT.IMG", "a.img", "b.txt", "c.exe", "d", "e.ini", "f.Exe"}) writeFile(dir.at(name), "1");
    Recorder recorder;
    pack(dir.path(), dir.at("out.fir"), {"..", "BOOT.IMG", "a.img", "b.txt", "c.exe", "d", "e.ini", "f.Exe"},
         recorder);
    const std::string out = readFile(dir.at("out.fir"));
    const std::vector<std::string> kinds = {"Header", "Bank", "Bank", "Exe", "Exe", "Resource", "Resource"};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::string kind = field(out, 152 + i * 153, 8, 32);
        EXPECT_EQ(kind.substr(0, kind.find('\0')), kinds[i]) << "member " << i;
    }
}

TEST(PackFiles, LongNamesFillTheirFieldsWithoutNul)
{
    TempDir dir;
    const std::string base30(30, 'b');
    const std::string name80 = std::string(76, 'n') + ".dat";
    writeFile(dir.at(base30 + ".bin"), "");
    writeFile(dir.at(name80), "");
    Recorder recorder;
    EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), {"..", base30 + ".bin", name80}, recorder), Outcome::Done);
    const std::string out = readFile(dir.at("out.fir"));

    EXPECT_EQ(field(out, 152, 40, 32), base30 + "bi");
    EXPECT_EQ(field(out, 152, 72, 35), base30 + std::string(".bin\0", 5));
    // Exactly as long as the field: stored whole, without a NUL.
    EXPECT_EQ(field(out, 304, 72, 80), name80);
}

// Cut to the field, a name would come back as another file.
TEST(PackFiles, NameLongerThanItsFieldStopsThePackBeforeAnythingIsWritten)
{
    TempDir dir;
    const std::string name81 = std::string(77, 'n') + ".dat";
    writeFile(dir.at("a.txt"), "a");
    writeFile(dir.at(name81), "x");
    writeFile(dir.at("out.fir"), "earlier");
    Recorder recorder;
    EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), {"..", "a.txt", name81}, recorder), Outcome::Failed);
    EXPECT_EQ(recorder.messages,
              std::vector<std::string>{"Path too long to store (81 of 80 bytes): " + name81});
    EXPECT_TRUE(recorder.members.empty());
    EXPECT_EQ(readFile(dir.at("out.fir")), "earlier");
}

TEST(PackFiles, DotlessMemberIsStoredUnderItsOwnName)
{
    // Split, its path would lend it the folder's extension ("rel1.2") or,
    // with no dot anywhere, the whole folder path.
    TempDir dir;
    std::filesystem::create_directory(dir.at("rel1.2"));
    const std::string long80(80, 'd');
    writeFile(dir.at("rel1.2/readme"), "r");
    writeFile(dir.at("rel1.2/" + long80), "l");
    writeFile(dir.at("rel1.2/x.dat"), "x");
    Recorder recorder;
    EXPECT_EQ(pack(dir.at("rel1.2"), dir.at("out.fir"), {"..", "x.dat", "readme", long80}, recorder), Outcome::Done);
    const std::string out = readFile(dir.at("out.fir"));
    using namespace std::string_literals;
    const std::size_t readme = 152 + 153;
    EXPECT_EQ(field(out, readme, 40, 12), "readme\0Signa"s);
    EXPECT_EQ(field(out, readme, 72, 7), "readme\0"s);
    // Kind stays as it was: the signature's.
    EXPECT_EQ(field(out, readme, 8, 7), "Header\0"s);
    const std::size_t longOne = readme + 153;
    EXPECT_EQ(field(out, longOne, 40, 32), long80.substr(0, 32));
    EXPECT_EQ(field(out, longOne, 72, 80), long80);
}

// Names that Windows takes as one file: unpacking there would keep one.
TEST(PackFiles, NamesWindowsTakesAsOneStopThePackWithNoContainer)
{
    struct Case {
        const char* first;
        const char* second;
        // Windows drops the end of the second name as well.
        bool endDropped = false;
    };
    std::vector<Case> cases = {
        {"Readme.txt", "README.txt"}, {"same", "same ", true}, {"notes.txt", "NOTES.TXT.", true}};
#ifndef _WIN32
    // Names in UTF-8, as a Linux folder holds them; on Windows a name is the
    // ANSI code page's, and its folder holds no two such names anyway.
    cases.push_back({"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.bin", "\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B.bin"});
    cases.push_back({"\xC3\xA9t\xC3\xA9.txt", "\xC3\x89T\xC3\x89.TXT"});
#endif
    for (const Case& c : cases) {
        TempDir dir;
        // On Windows the second name writes the first one's file.
        for (const char* name : {c.first, c.second, "a.txt"}) writeFile(dir.at(name), "x");
        writeFile(dir.at("out.fir"), "earlier");
        const std::vector<std::string> before = dir.names();
        Recorder recorder;
        EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), {"..", "a.txt", c.first, c.second}, recorder), Outcome::Failed)
            << c.second;
        // Both names, the one listed first first.
        std::vector<std::string> expected;
        if (c.endDropped)
            expected.push_back(std::string("Name ending in a dot or a blank, which Windows drops: ") + c.second);
        expected.push_back(std::string(c.first) + " and " + c.second + " would be one file on Windows");
        EXPECT_EQ(recorder.messages, expected);
        EXPECT_EQ(readFile(dir.at("out.fir")), "earlier");
        EXPECT_EQ(dir.names(), before);
    }
#ifndef _WIN32
    // Letters that differ in more than case stay apart. (Names of bytes that
    // are not UTF-8 are refused before they are compared: see the stored
    // names' tests.)
    TempDir dir;
    const std::vector<std::string> apart = {"a.txt", "\xC3\xA0.txt", "ss.txt", "\xC3\x9F.txt"};
    for (const std::string& name : apart) writeFile(dir.at(name), "x");
    std::vector<std::string> rows = {".."};
    rows.insert(rows.end(), apart.begin(), apart.end());
    Recorder recorder;
    EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), rows, recorder), Outcome::Done);
#endif
}

TEST(PackFiles, EmptyMemberGetsARecordWithoutData)
{
    TempDir dir;
    writeFile(dir.at("empty.img"), "");
    Recorder recorder;
    pack(dir.path(), dir.at("out.fir"), {"..", "empty.img"}, recorder);
    const std::string out = readFile(dir.at("out.fir"));
    EXPECT_EQ(out.size(), 304u);
    EXPECT_EQ(field(out, 152, 0, 4), std::string(4, '\0'));
}

// A row that cannot be read as a file is found before anything is written,
// with every other problem of the list.
TEST(PackFiles, RowsThatCannotBeReadStopThePackAndLeaveTheEarlierContainer)
{
    for (const bool earlier : {false, true}) {
        TempDir dir;
        writeFile(dir.at("first.bin"), "12345");
        std::filesystem::create_directory(dir.at("sub"));
        if (earlier) writeFile(dir.at("out.fir"), "earlier");
        Recorder recorder;
        EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), {"..", "first.bin", "sub", "missing.bin", "first.bin"}, recorder),
                  Outcome::Failed);
        EXPECT_EQ(recorder.errorCode, 0);
        EXPECT_EQ(recorder.messages, (std::vector<std::string>{
                                         "Folder where a file was listed: sub",
                                         "File cannot be read (File not found): missing.bin",
                                         "first.bin and first.bin would be one file on Windows",
                                     }));
        EXPECT_TRUE(recorder.members.empty());
        const std::vector<std::string> left = earlier ? std::vector<std::string>{"first.bin", "out.fir", "sub"}
                                                      : std::vector<std::string>{"first.bin", "sub"};
        EXPECT_EQ(dir.names(), left);
        if (earlier) {
            EXPECT_EQ(readFile(dir.at("out.fir")), "earlier");
        }
    }
}

// The container's data, then its name in its folder, are flushed before
// the pack is done: either failing fails the pack naming what failed. A
// failed data flush leaves the earlier container; a failed folder flush
// comes after the name was given.
TEST(PackFiles, FailedFlushFailsThePackNamingTheContainerOrItsFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("src"));
    writeFile(dir.at("src/a.txt"), "abc");
    writeFile(dir.at("out.fir"), "earlier");
    const std::string container = dir.at("out.fir");
    std::vector<std::string> failings{container};
#ifndef _WIN32
    // Windows lets a folder's names be flushed only where it can.
    failings.push_back(dir.path());
#endif
    for (const std::string& failing : failings) {
        host::setFlushFailure([&](const std::string& path) { return path == failing; });
        Recorder recorder;
        EXPECT_EQ(pack(dir.at("src"), container, {"..", "a.txt"}, recorder), Outcome::Failed) << failing;
        host::setFlushFailure(nullptr);
        EXPECT_NE(recorder.errorCode, 0) << failing;
        EXPECT_EQ(recorder.errorPath, failing);
        if (failing == container) {
            EXPECT_EQ(readFile(container), "earlier");
        }
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.fir", "src"}));
    }
}

TEST(PackFiles, ReadOnlyMemberPacks)
{
    TempDir dir;
    writeFile(dir.at("ro.bin"), "kept");
    test::makeReadOnly(dir.at("ro.bin"));
    Recorder recorder;
    EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), {"..", "ro.bin"}, recorder), Outcome::Done);
    EXPECT_EQ(readFile(dir.at("out.fir")).substr(304), "kept");
}

TEST(PackFiles, ExistingContainerInThePackFolderIsNotPackedIntoItself)
{
    TempDir dir;
    writeFile(dir.at("a.img"), "aaa");
    writeFile(dir.at("out.fir"), std::string(1000, 'o'));
    writeFile(dir.at("z.img"), "zz");
    VectorFileList list;
    ScanDir(dir.path() + host::folderSeparator(), list, {});
    ASSERT_EQ(list.rows(), (std::vector<std::string>{"..", "a.img", "out.fir", "z.img"}));

    Recorder recorder;
    EXPECT_EQ(recorder.outcome(
                  PackFiles(dir.path() + host::folderSeparator(), dir.at("out.fir"), list, recorder.feedback())),
              Outcome::Done);
    const std::string out = readFile(dir.at("out.fir"));
    EXPECT_EQ(out.size(), 152u * 3 + 5);
    EXPECT_EQ(field(out, 152 * 2 + 3, 72, 6), std::string("z.img\0", 6));
}

TEST(PackFiles, MemberTooLargeForTheSizeFieldStopsBeforeItsRecord)
{
    TempDir dir;
    writeFile(dir.at("small.bin"), "s");
    // A sparse file: no disk space needed.
    writeFile(dir.at("huge.bin"), "");
    std::filesystem::resize_file(dir.at("huge.bin"), std::uint64_t{1} << 31);
    Recorder recorder;
    EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), {"..", "small.bin", "huge.bin"}, recorder), Outcome::Failed);
    EXPECT_EQ(recorder.messages,
              std::vector<std::string>{"File too large to store (2147483648 of at most 2147483647 bytes): huge.bin"});
    EXPECT_FALSE(std::filesystem::exists(dir.at("out.fir")));
}

#ifndef _WIN32
TEST(PackFilesPosix, WritePastTheFileSizeLimitNamesTheContainerAndLeavesTheEarlierOne)
{
    TempDir dir;
    writeFile(dir.at("big.bin"), std::string(100000, 'b'));
    writeFile(dir.at("out.fir"), "earlier");
    Recorder recorder;
    {
        const test::FileSizeLimit limit(50000);
        EXPECT_EQ(pack(dir.path(), dir.at("out.fir"), {"..", "big.bin"}, recorder), Outcome::Failed);
    }
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(recorder.errorCode, host::kErrFileTooLarge);
    EXPECT_EQ(recorder.errorPath, dir.at("out.fir"));
    EXPECT_EQ(readFile(dir.at("out.fir")), "earlier");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"big.bin", "out.fir"}));
}

// However few files the process may hold open beyond those it has (ulimit
// -n, which sets the hard limit too), a pack of enough members for workers
// writes what the one-thread pack writes: with too few descriptors left for
// them it starts none. Each limit in a child process, which may lower its
// hard limit for good.
TEST(PackFilesPosix, PacksUnderALowLimitOfOpenFilesAsOneThreadDoes)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("src/sub"));
    for (int i = 0; i < 400; ++i) {
        const std::size_t size = i % 50 == 0 ? 100000 : 100 + i;
        writeFile(dir.at((i % 2 ? "src/sub/m" : "src/m") + std::to_string(i) + ".bin"), std::string(size, 'x'));
    }
    VectorFileList list;
    ScanDir(dir.at("src") + host::folderSeparator(), list, {});
    ASSERT_EQ(list.count(), 401);
    Recorder alone;
    {
        const test::WorkerThreads none(0);
        ASSERT_EQ(alone.outcome(PackFiles(dir.at("src") + host::folderSeparator(), dir.at("alone.fir"), list,
                                          alone.feedback())),
                  Outcome::Done);
    }
    const std::string expected = readFile(dir.at("alone.fir"));
    for (const rlim_t beyond : {8, 16, 40}) {
        std::filesystem::remove(dir.at("out.fir"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::uint64_t open = [] {
                rlimit now{};
                ::getrlimit(RLIMIT_NOFILE, &now);
                return static_cast<std::uint64_t>(now.rlim_cur) - host::filesLeftToOpen().value_or(0);
            }();
            const rlimit low{static_cast<rlim_t>(open) + beyond, static_cast<rlim_t>(open) + beyond};
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0) ::_exit(3);
            const test::WorkerThreads four(4);
            Recorder recorder;
            const Result result =
                PackFiles(dir.at("src") + host::folderSeparator(), dir.at("out.fir"), list, recorder.feedback());
            ::_exit(result.outcome == Outcome::Done ? 0 : result.ioError == host::kErrTooManyOpenFiles ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << beyond;
        EXPECT_EQ(WEXITSTATUS(status), 0) << beyond << " (1: too many open files)";
        EXPECT_EQ(readFile(dir.at("out.fir")), expected) << beyond;
    }
}
#endif

} // namespace
} // namespace dromlet
