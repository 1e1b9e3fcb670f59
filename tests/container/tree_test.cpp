// A folder tree through every step: the scan's rows, the pack's records,
// the listing, the check against the folder, and the unpack into a folder
// that does not exist yet; then what stops a pack of a tree.

#include "container/listing.h"
#include "container/messages.h"
#include "container/scan.h"
#include "container/start_action.h"
#include "container/verify.h"
#include "host/io_error.h"
#include "host/path_syntax.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace dromlet {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::Tree;
using test::treeOf;
using test::writeFile;
using namespace std::string_view_literals;

//   src/.git/config        a hidden folder
//   src/a.txt
//   src/sub/c.ini
//   src/sub/deeper/d.img   nested
//   src/sub/empty.bin      an empty file
//   src/z.txt
//   src/zz/hollow/         an empty folder in a folder of no files: no record
//                          can hold either
class FolderTree : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"src/.git", "src/sub/deeper", "src/zz/hollow"})
            fs::create_directories(dir_.at(folder));
        writeFile(dir_.at("src/.git/config"), "[core]");
        writeFile(dir_.at("src/a.txt"), "alpha");
        writeFile(dir_.at("src/sub/c.ini"), "c=1");
        writeFile(dir_.at("src/sub/deeper/d.img"), "dd");
        writeFile(dir_.at("src/sub/empty.bin"), "");
        writeFile(dir_.at("src/z.txt"), "z");
    }

    Result pack(VectorFileList& list, std::vector<std::string>* empty = nullptr)
    {
        Feedback feedback;
        if (empty) feedback.emptyFolder = [empty](const std::string& folder) { empty->push_back(folder); };
        return packFolder(dir_.at("c.fir"), dir_.at("src"), list, feedback);
    }

    TempDir dir_;
};

// A finding of the check: its kind, name and offset.
struct Found {
    VerifyFinding::Kind kind;
    std::string name;
    std::uint64_t offset;
    friend bool operator==(const Found&, const Found&) = default;
};

void PrintTo(const Found& f, std::ostream* out)
{
    *out << static_cast<int>(f.kind) << " \"" << f.name << "\" at " << f.offset;
}

// Record offsets in the container of the tree.
constexpr std::uint64_t kCIni = 467;
constexpr std::uint64_t kDImg = 622;
constexpr std::uint64_t kEmptyBin = 776;
constexpr std::uint64_t kZTxt = 928;

TEST_F(FolderTree, PacksEveryFileUnderItsRelativePathAndTellsTheEmptyFolder)
{
    VectorFileList list;
    std::vector<std::string> empty;
    ASSERT_EQ(pack(list, &empty), Result::done(messages::kPacked));
    EXPECT_EQ(list.rows(), (std::vector<std::string>{"..", ".git\\config", "a.txt", "sub\\c.ini", "sub\\deeper\\d.img",
                                                     "sub\\empty.bin", "z.txt"}));
    // zz holds only the empty hollow: neither comes back, and both are told.
    EXPECT_EQ(empty, (std::vector<std::string>{"zz\\hollow", "zz"}));

    const std::string out = readFile(dir_.at("c.fir"));
    ASSERT_EQ(out.size(), 1081u);
    // Ident and Kind of the own name; the record buffer carries the bytes of
    // the records before it behind each NUL.
    EXPECT_EQ(out.substr(kDImg, 154),
              test::recordBytes(2, "Bank\0rce\0"sv, "dimg\0g\0Signature\0"sv, "sub\\deeper\\d.img\0"sv) + "dd");
    EXPECT_EQ(out.substr(152, 152), test::recordBytes(6, "Header\0"sv, "config\0Signature\0"sv, ".git\\config\0"sv));

    std::vector<std::pair<std::string, std::uint64_t>> members;
    const auto onMember = [&](const std::string& name, std::uint64_t size) { members.emplace_back(name, size); };
    ASSERT_EQ(listMembers(dir_.at("c.fir"), onMember, {}), Result::done());
    EXPECT_EQ(members, (std::vector<std::pair<std::string, std::uint64_t>>{{".git\\config", 6},
                                                                          {"a.txt", 5},
                                                                          {"sub\\c.ini", 3},
                                                                          {"sub\\deeper\\d.img", 2},
                                                                          {"sub\\empty.bin", 0},
                                                                          {"z.txt", 1}}));
}

TEST_F(FolderTree, CheckAgainstTheFolderComparesTheWholeTree)
{
    VectorFileList list;
    ASSERT_EQ(pack(list), Result::done(messages::kPacked));
    const auto check = [&] {
        std::vector<Found> found;
        const VerifyFindings onFinding = [&](const VerifyFinding& f) { found.push_back({f.kind, f.name, f.offset}); };
        const VerifySummary summary = verifyAgainstFolder(dir_.at("c.fir"), dir_.at("src"), {}, onFinding);
        EXPECT_EQ(summary.result, Result::done());
        EXPECT_TRUE(summary.wouldUnpack);
        EXPECT_EQ(summary.sameAsPack, found.empty());
        return found;
    };
    EXPECT_EQ(check(), std::vector<Found>{});

    writeFile(dir_.at("src/sub/c.ini"), "c=2");
    writeFile(dir_.at("src/sub/deeper/new.img"), "n");
    // The record a pack now adds changes the bytes the records behind it
    // carry over: their data are the same.
    EXPECT_EQ(check(), (std::vector<Found>{{VerifyFinding::Kind::Changed, "sub\\c.ini", kCIni},
                                           {VerifyFinding::Kind::OnlyInFolder, "sub\\deeper\\new.img", 0},
                                           {VerifyFinding::Kind::RecordDiffers, "sub\\empty.bin", kEmptyBin},
                                           {VerifyFinding::Kind::RecordDiffers, "z.txt", kZTxt}}));
}

TEST_F(FolderTree, UnpacksIntoAFolderThatDoesNotExistYetByteForByte)
{
    VectorFileList list;
    ASSERT_EQ(pack(list), Result::done(messages::kPacked));
    const std::string out = dir_.at("made/on/unpack");
    ASSERT_EQ(unpackFolder(dir_.at("c.fir"), out, {}), Result::done(messages::kUnpacked));

    Tree expected = treeOf(dir_.at("src"));
    expected.erase("zz");
    expected.erase("zz/hollow");
    EXPECT_EQ(treeOf(out), expected);
    EXPECT_EQ(expected.count("sub/deeper/d.img"), 1u);
}

TEST_F(FolderTree, UnpacksAChosenMemberPathAlone)
{
    VectorFileList list;
    ASSERT_EQ(pack(list), Result::done(messages::kPacked));
    const std::string out = dir_.at("out");
    std::vector<std::string> offered;
    const MemberChoice chosen = [&](const std::string& name) {
        offered.push_back(name);
        return name == "sub\\deeper\\d.img";
    };
    ASSERT_EQ(unpackFolder(dir_.at("c.fir"), out, {}, chosen), Result::done(messages::kUnpacked));
    EXPECT_EQ(treeOf(out), (Tree{{"sub", "folder"}, {"sub/deeper", "folder"}, {"sub/deeper/d.img", "file: dd"}}));
    EXPECT_EQ(offered.size(), 6u);
}

// A path that needs a folder where an earlier member writes a file stops the
// unpack naming that path, before anything is written.
TEST(FolderTreeUnpack, FileInTheWayOfAFolderStopsNamingThePath)
{
    TempDir dir;
    writeFile(dir.at("c.fir"), test::ContainerBuilder().signature().member("x", "1").member("x\\y", "2").bytes());
    const Result result = unpackFolder(dir.at("c.fir"), dir.at("out"), {});
    const char sep = host::folderSeparator();
    EXPECT_EQ(result.ioError, host::kErrNotAFolder);
    EXPECT_EQ(result.path, dir.at("out") + sep + "x" + sep + "y");
    EXPECT_FALSE(std::filesystem::exists(dir.at("out")));
}

// Paths that land in one file, whichever separator they use, are told as
// written twice; the later one is kept.
TEST(FolderTreeUnpack, OnePathWrittenTwiceIsToldWhateverItsSeparators)
{
    TempDir dir;
    writeFile(dir.at("c.fir"), test::ContainerBuilder()
                                   .signature()
                                   .member("sub\\a.txt", "1")
                                   .member("sub/b.txt", "2")
                                   .member("sub/a.txt", "3")
                                   .bytes());
    std::vector<std::string> twice;
    Feedback feedback;
    feedback.writtenTwice = [&](const std::string& name) { twice.push_back(name); };
    EXPECT_EQ(unpackFolder(dir.at("c.fir"), dir.at("out"), feedback), Result::done(messages::kUnpacked));
    EXPECT_EQ(twice, std::vector<std::string>{"sub/a.txt"});
    EXPECT_EQ(treeOf(dir.at("out")), (Tree{{"sub", "folder"}, {"sub/a.txt", "file: 3"}, {"sub/b.txt", "file: 2"}}));
}

// The container's own entry is passed over wherever it lies in the tree; a
// file of its name in another folder is packed.
TEST_F(FolderTree, ContainerInASubfolderIsNotPackedIntoItself)
{
    writeFile(dir_.at("src/c.fir"), "same name, another folder");
    writeFile(dir_.at("src/sub/c.fir"), "earlier container");
    VectorFileList list;
    ASSERT_EQ(packFolder(dir_.at("src/sub/c.fir"), dir_.at("src"), list, {}), Result::done(messages::kPacked));
    std::vector<std::string> names;
    listMembers(dir_.at("src/sub/c.fir"), [&](const std::string& name, std::uint64_t) { names.push_back(name); }, {});
    EXPECT_EQ(names, (std::vector<std::string>{".git\\config", "a.txt", "c.fir", "sub\\c.ini", "sub\\deeper\\d.img",
                                               "sub\\empty.bin", "z.txt"}));
}

#ifndef _WIN32
// Reached through two links to its folder, the container is passed over at
// both.
TEST_F(FolderTree, ContainerReachedTwiceIsPassedOverTwice)
{
    fs::create_directories(dir_.at("shared"));
    writeFile(dir_.at("shared/c.fir"), "earlier container");
    writeFile(dir_.at("shared/x.txt"), "x");
    fs::create_directory_symlink(dir_.at("shared"), dir_.at("src/one"));
    fs::create_directory_symlink(dir_.at("shared"), dir_.at("src/two"));
    VectorFileList list;
    ASSERT_EQ(packFolder(dir_.at("shared/c.fir"), dir_.at("src"), list, {}), Result::done(messages::kPacked));
    std::vector<std::string> names;
    listMembers(dir_.at("shared/c.fir"), [&](const std::string& name, std::uint64_t) { names.push_back(name); }, {});
    EXPECT_EQ(names, (std::vector<std::string>{".git\\config", "a.txt", "one\\x.txt", "sub\\c.ini",
                                               "sub\\deeper\\d.img", "sub\\empty.bin", "two\\x.txt", "z.txt"}));
}
#endif

// What stops the pack of a tree, before anything is written.
struct Refusal {
    const char* what;
    std::function<void(const TempDir&)> make;
    // How the pack ends, for the folder the test made.
    std::function<Result(const TempDir&)> expected;
    bool unprivileged = false;
};

std::ostream& operator<<(std::ostream& out, const Refusal& refusal)
{
    return out << refusal.what;
}

// A pack that stops at the one problem `problem` of the kind `kind`.
Result stopsAt(PackProblem::Kind kind, std::string path, std::string other = {})
{
    PackProblem problem;
    problem.kind = kind;
    problem.path = std::move(path);
    problem.other = std::move(other);
    return Result::failed(PackProblems{problem});
}

std::vector<Refusal> refusals()
{
    using Kind = PackProblem::Kind;
    const auto fails = [](Result result) { return [result](const TempDir&) { return result; }; };
    const auto packs = [](const TempDir&) { return Result::done(messages::kPacked); };
    const auto files = [](std::vector<std::string> paths) {
        return [paths](const TempDir& d) {
            for (const std::string& path : paths) {
                fs::create_directories(fs::path(d.at("src/" + path)).parent_path());
                writeFile(d.at("src/" + path), "x");
            }
        };
    };
    const std::string name77(77, 'n');
    Result tooLong = stopsAt(Kind::PathTooLong, "sub\\" + name77);
    tooLong.problems[0].size = 81;
    tooLong.problems[0].limit = 80;
    std::vector<Refusal> rows = {
        {"PathTooLong", files({"sub/" + name77}), fails(tooLong)},
        {"PathOf80Bytes", files({"sub/" + name77.substr(1)}), packs},
    };
#ifndef _WIN32
    Result locked = stopsAt(Kind::Unreadable, "locked");
    locked.problems[0].folder = true;
    locked.problems[0].ioError = host::kErrAccessDenied;
    // Names a Windows folder cannot hold side by side, and links: each named
    // with the one it meets.
    const std::vector<Refusal> posixRows = {
        // Windows makes one folder of "Sub" and "SUB": the same file twice.
        {"FolderStepsApartByCase", files({"Sub/a.txt", "SUB/a.txt"}),
         fails(stopsAt(Kind::SameOnWindows, "Sub\\a.txt", "SUB\\a.txt"))},
        // ... and both files come back when their own names differ.
        {"FolderStepsApartByCaseOtherFiles", files({"Sub/a.txt", "SUB/b.txt"}), packs},
        {"FolderStepsApartByATrailingDot", files({"a/b", "a./b"}),
         fails(stopsAt(Kind::SameOnWindows, "a.\\b", "a\\b"))},
        // A file and a folder of one name on Windows: one of them cannot be.
        {"FileThenFolderOfItsName", files({"X", "x/y"}), fails(stopsAt(Kind::FileAndFolder, "x\\y", "X"))},
        {"FolderThenFileOfItsName", files({"X/y", "x"}), fails(stopsAt(Kind::FileAndFolder, "x", "X\\y"))},
        {"BackslashInANameInASubfolder", files({"sub/a\\b"}), fails(stopsAt(Kind::BackslashInName, "sub\\a\\b"))},
        {"BackslashInAFolderName", files({"a\\b/c"}), fails(stopsAt(Kind::BackslashInName, "a\\b"))},
        {"LinkBackToTheTop", [](const TempDir& d) {
             fs::create_directories(d.at("src/sub"));
             fs::create_directory_symlink("..", d.at("src/sub/back"));
         },
         fails(stopsAt(Kind::FolderLoop, "sub\\back"))},
        {"LinkToItsOwnFolder", [](const TempDir& d) { fs::create_directory_symlink(".", d.at("src/self")); },
         fails(stopsAt(Kind::FolderLoop, "self"))},
        // Not even root lists a folder without the right to: run unprivileged.
        {"SubfolderThatCannotBeListed",
         [](const TempDir& d) {
             fs::create_directories(d.at("src/locked"));
             writeFile(d.at("src/locked/f.txt"), "f");
             fs::permissions(d.at("src/locked"), fs::perms::none);
             fs::permissions(d.path(), fs::perms::all);
         },
         fails(locked), true},
    };
    rows.insert(rows.end(), posixRows.begin(), posixRows.end());
#endif
    return rows;
}

class TreeRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(TreeRefusal, StopsThePackBeforeAnythingIsWritten)
{
    const Refusal& row = GetParam();
    TempDir dir;
    fs::create_directories(dir.at("src"));
    writeFile(dir.at("src/a.txt"), "a");
    row.make(dir);
    const Result expected = row.expected(dir);
    Result result;
    const auto run = [&] {
        VectorFileList list;
        result = packFolder(dir.at("c.fir"), dir.at("src"), list, {});
        return result == expected ? 0 : 1;
    };
#ifndef _WIN32
    if (row.unprivileged) {
        EXPECT_EQ(test::asUnprivilegedUser(run), 0);
        fs::permissions(dir.at("src/locked"), fs::perms::owner_all);
    } else
#endif
    {
        run();
        EXPECT_EQ(result, expected);
    }
    EXPECT_EQ(fs::exists(dir.at("c.fir")), expected.outcome == Outcome::Done);
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeRefusal, testing::ValuesIn(refusals()),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.what); });

#ifndef _WIN32
// A link to a folder elsewhere is followed, as a link to a file is: its
// files are stored under the link's name, once for each link.
TEST(FolderTreeLinks, LinkToAFolderElsewhereIsFollowed)
{
    TempDir dir;
    fs::create_directories(dir.at("src"));
    fs::create_directories(dir.at("shared"));
    writeFile(dir.at("shared/s.txt"), "shared");
    fs::create_directory_symlink("../shared", dir.at("src/one"));
    fs::create_directory_symlink(dir.at("shared"), dir.at("src/two"));
    VectorFileList list;
    ASSERT_EQ(packFolder(dir.at("c.fir"), dir.at("src"), list, {}), Result::done(messages::kPacked));
    EXPECT_EQ(list.rows(), (std::vector<std::string>{"..", "one\\s.txt", "two\\s.txt"}));
}
#endif

#ifndef _WIN32
// A socket bound at `path`, left behind once its descriptor is closed.
void makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

// A tree with one problem of each kind: the pack names every one of them at
// once, the scan's first (in listing order), then the rows', and writes
// nothing; a dry run tells the same. Run unprivileged, as permissions do
// not keep root out.
TEST(PackProblems, EveryProblemOfATreeIsNamedAtOnce)
{
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const std::string src = dir.at("src");
    fs::create_directories(src + "/sub");
    fs::create_directories(src + "/deep");
    fs::create_directories(src + "/locked");
    for (const char* name : {"a.txt", "Readme.txt", "README.txt", "CON.txt", "ab:c.bin", "trail.", "ctl\x01.txt",
                             "odd\\name", "secret.bin", "locked/f.txt", "\xff.bin"})
        writeFile(src + "/" + name, "x");
    writeFile(src + "/deep/" + std::string(80, 'p'), "x");
    writeFile(src + "/huge.bin", "");
    fs::resize_file(src + "/huge.bin", std::uint64_t{1} << 31);
    fs::create_symlink("../missing", src + "/dangling");
    fs::create_directory_symlink("..", src + "/sub/loop");
    ASSERT_EQ(::mkfifo((src + "/fifo").c_str(), 0644), 0);
    makeSocket(src + "/sock");
    // Only root makes a device file; the rest is the same without it.
    const bool device = ::mknod((src + "/dev").c_str(), S_IFCHR | 0644, ::makedev(1, 3)) == 0;
    fs::permissions(src + "/locked", fs::perms::none);
    fs::permissions(src + "/secret.bin", fs::perms::none);

    std::vector<std::string> expected = {
        "Folder cannot be read (File access denied): locked",
        "Name holding \"\\\", which every reader splits at: odd\\name",
        "Folder link leads back up the tree: sub\\loop",
        "Name Windows refuses (a \":\" names a data stream of another file): ab:c.bin",
        "Name Windows refuses (names a device): CON.txt",
        "Name Windows refuses (holds a character Windows refuses in a name): ctl\x01.txt",
        "Link leads nowhere: dangling -> ../missing",
        "Path too long to store (85 of 80 bytes): deep\\" + std::string(80, 'p'),
        "FIFO, not a file: fifo",
        "File too large to store (2147483648 of at most 2147483647 bytes): huge.bin",
        "README.txt and Readme.txt would be one file on Windows",
        "File cannot be read (File access denied): secret.bin",
        "Socket, not a file: sock",
        "Name ending in a dot or a blank, which Windows drops: trail.",
        "Name not in UTF-8, which names are stored in here: \\xFF.bin",
    };
    if (device) expected.insert(expected.begin() + 8, "Device file, not a file: dev");

    const auto run = [&] {
        int failures = 0;
        for (const bool dryRun : {false, true}) {
            for (const int workers : {0, 3}) {
                const test::WorkerThreads count(workers);
                VectorFileList list;
                PackSize size;
                const Result result = packFolder(dir.at("c.fir"), src, list, {}, dryRun ? &size : nullptr);
                std::vector<std::string> told;
                for (const PackProblem& problem : result.problems) told.push_back(problemText(problem, false));
                if (result.outcome != Outcome::Failed || told != expected || fs::exists(dir.at("c.fir"))) {
                    ++failures;
                    for (const std::string& line : told) std::fprintf(stderr, "told: %s\n", line.c_str());
                }
            }
        }
        return failures;
    };
    EXPECT_EQ(test::asUnprivilegedUser(run), 0);
    fs::permissions(src + "/locked", fs::perms::owner_all);
}

// A dry run of a tree that would pack writes nothing and says what the
// container would hold: the files but the container's own entry.
TEST(PackProblems, DryRunOfAGoodTreeTellsWhatTheContainerWouldHold)
{
    TempDir dir;
    fs::create_directories(dir.at("src/sub"));
    writeFile(dir.at("src/a.txt"), "abc");
    writeFile(dir.at("src/sub/b.txt"), "defg");
    writeFile(dir.at("src/c.fir"), "earlier");
    VectorFileList list;
    PackSize size;
    EXPECT_EQ(packFolder(dir.at("src/c.fir"), dir.at("src"), list, {}, &size), Result::done());
    EXPECT_EQ(size.files, 2u);
    EXPECT_EQ(size.bytes, 7u);
    EXPECT_EQ(readFile(dir.at("src/c.fir")), "earlier");
}
#endif

} // namespace
} // namespace dromlet
