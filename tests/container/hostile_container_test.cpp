// Containers made by someone else, or by nobody in particular: each row says
// how unpacking must end, and every row checks that nothing landed outside
// the chosen folder and that no file already there was harmed.

#include "container/messages.h"
#include "container/unpack.h"
#include "host/io_error.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dromlet {
namespace {

namespace fs = std::filesystem;
using test::ContainerBuilder;
using test::readFile;
using test::Recorder;
using test::TempDir;
using test::writeFile;

using test::Tree;
using test::treeOf;

// The place a container is unpacked into, with neighbours that must come
// through untouched:
//
//   top/c.fir  top/keep.txt  top/outer/keep.txt  top/outer/dest/earlier.txt
//
// A name that climbs out of dest would land in outer/ or top/.
struct Layout {
    TempDir top;
    std::string dest = top.at("outer/dest");

    Layout()
    {
        fs::create_directories(dest);
        writeFile(top.at("keep.txt"), "top neighbour");
        writeFile(top.at("outer/keep.txt"), "outer neighbour");
        writeFile(dest + "/earlier.txt", "was here before");
    }
};

struct Row {
    const char* name;
    std::string container;
    // How the run ends: the engine's closing message, or an input/output
    // error code (and then no message at all).
    std::string message;
    int error = 0;
    // Entries of the tree below top/ that the run may create or replace,
    // as treeOf() shows them. Everything else must stay as it was.
    Tree written = {};
    // Changes the layout before the run; returns the folder text to unpack
    // into (dest when it returns nothing).
    std::function<std::optional<std::string>(Layout&)> prepare = {};
    // The row stands on permission bits, which do not stop root: it runs
    // as a user without privileges, who owns the folder.
    bool needsPermissionBits = false;
    std::optional<std::uint64_t> fileSizeLimit = {};
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

ContainerBuilder withSignature()
{
    return ContainerBuilder().signature();
}

std::string one(std::string_view name, std::string_view data)
{
    return withSignature().member(name, data).bytes();
}

const std::string kAbc = "abc";
const Tree kAbcWritten = {{"outer/dest/a.txt", "file: abc"}};

std::vector<Row> rows()
{
    const std::string name80 = std::string(76, 'n') + ".txt";
    std::vector<Row> rows = {
        // The shape of the file.
        {"RecordCutShort", withSignature().member("a.txt", kAbc).raw(std::string(10, 'r')).bytes(), messages::kDamaged, 0,
         kAbcWritten},
        {"DataCutShort", withSignature().member("a.txt", kAbc).record(100, "b.txt").raw("short").bytes(),
         messages::kReadError, 0, kAbcWritten},
        // The earlier file of that name is not torn.
        {"DataCutShortOverAnExistingFile", withSignature().record(100, "earlier.txt").raw("short").bytes(),
         messages::kReadError},
        {"TrailingBytesAfterTheLastRecord", withSignature().member("a.txt", kAbc).raw("tail").bytes(), messages::kDamaged,
         0, kAbcWritten},
        {"TextShorterThanARecord", "just some text\n", messages::kDamaged},
        // Its first four letters read as a size far past the end.
        {"TextLongerThanARecord", std::string(400, 'x'), messages::kReadError},

        // The size field.
        {"SizeMinusOne", withSignature().record(-1, "a.txt").raw(kAbc).bytes(), messages::kDamaged},
        {"SizeMostNegative", withSignature().record(INT_MIN, "a.txt").raw(kAbc).bytes(), messages::kDamaged},
        // A record without data makes an empty file: its name is checked all
        // the same.
        {"SizeZeroWithAHostileName", withSignature().record(0, "..\\x").bytes(), "", host::kErrPathNotFound},
        {"SizeZeroWithAnEmptyName", withSignature().record(0, "").bytes(), "", host::kErrPathNotFound},
        {"SizeLargerThanWhatIsLeft", withSignature().record(4, "a.txt").raw(kAbc).bytes(), messages::kReadError},
        {"SizeAtItsLargest", withSignature().record(INT_MAX, "a.txt").raw(kAbc).bytes(), messages::kReadError},

        // The name field: a name is taken relative to the folder, always.
        {"NameEmptyAllNulBytes", one("", kAbc), "", host::kErrPathNotFound},
        {"NameOf80BytesWithoutNul", one(name80, kAbc), messages::kUnpacked, 0,
         {{"outer/dest/" + name80, "file: abc"}}},
        {"NameDotDot", one("..", kAbc), "", host::kErrPathNotFound},
        {"NameDotDotBackslash", one("..\\x", kAbc), "", host::kErrPathNotFound},
        {"NameDotDotSlash", one("../x", kAbc), "", host::kErrPathNotFound},
        {"NameClimbingFromASubfolder", one("a\\..\\..\\x", kAbc), "", host::kErrPathNotFound},
        {"NameEndingInASeparator", one("x\\", kAbc), "", host::kErrPathNotFound},
        // A "." step names the folder it stands in, never a file of its own.
        {"NameDot", one(".", kAbc), "", host::kErrPathNotFound},
        {"NameWithADotStep", one("a\\.\\x", kAbc), "", host::kErrPathNotFound},
        // folder + "\" + "\x" is folder\\x: the same file as folder\x.
        {"NameWithLeadingBackslash", one("\\x", kAbc), messages::kUnpacked, 0, {{"outer/dest/x", "file: abc"}}},
        {"NameWithLeadingSlash", one("/x", kAbc), messages::kUnpacked, 0, {{"outer/dest/x", "file: abc"}}},
        // A share becomes subfolders of the folder, made there.
        {"NameWithAShare", one("\\\\server\\share\\x", kAbc), messages::kUnpacked, 0,
         {{"outer/dest/server", "folder"},
          {"outer/dest/server/share", "folder"},
          {"outer/dest/server/share/x", "file: abc"}}},
        // The folders of a path are made step by step inside the folder.
        {"MissingFoldersAreMade", one("a\\b/x", kAbc), messages::kUnpacked, 0,
         {{"outer/dest/a", "folder"}, {"outer/dest/a/b", "folder"}, {"outer/dest/a/b/x", "file: abc"}}},
        // One name cannot be a file and a folder: the member that needs it
        // the other way stops the run, naming it.
        // What would stop the run at a later member stops it before the
        // first is written.
        {"FileInTheWayOfAFolder", withSignature().member("x", kAbc).member("x\\y", kAbc).bytes(), "",
         host::kErrNotAFolder, {}},
        {"FolderInTheWayOfAFile", withSignature().member("x\\y", kAbc).member("x", kAbc).bytes(), "",
         host::kErrAccessDenied, {}},
        {"EarlierFileInTheWayOfAFolder", one("earlier.txt\\x", kAbc), "", host::kErrNotAFolder},
        // The second stops the run before the first is written.
        {"RefusedNameAfterAGoodOne", withSignature().member("a.txt", kAbc).member("..\\x", kAbc).bytes(), "",
         host::kErrPathNotFound, {}},

        // The destination.
        {"FolderIsAFile", one("a.txt", kAbc), "", host::kErrPathNotFound, {},
         [](Layout& l) -> std::optional<std::string> {
             writeFile(l.top.at("outer/file"), "a file");
             return l.top.at("outer/file");
         }},
        // Made, with its missing parents, at the first member.
        {"FolderDoesNotExist", one("a.txt", kAbc), messages::kUnpacked, 0,
         {{"outer/missing", "folder"}, {"outer/missing/more", "folder"}, {"outer/missing/more/a.txt", "file: abc"}},
         [](Layout& l) -> std::optional<std::string> { return l.top.at("outer/missing/more"); }},
        {"FolderDoesNotExistAndNoMemberMakesAFile", withSignature().bytes(), messages::kUnpacked, 0, {},
         [](Layout& l) -> std::optional<std::string> { return l.top.at("outer/missing"); }},
        {"ExistingFolderOfTheMembersName", one("a.txt", kAbc), "", host::kErrAccessDenied, {},
         [](Layout& l) -> std::optional<std::string> {
             fs::create_directory(l.dest + "/a.txt");
             writeFile(l.dest + "/a.txt/inner.txt", "inner");
             return {};
         }},
    };
#ifndef _WIN32
    // What only a POSIX file system has, or does differently.
    const std::vector<Row> posixRows = {
        // A drive prefix is a folder name like any other here; Windows
        // refuses it.
        {"NameWithADrive", one("C:\\x", kAbc), messages::kUnpacked, 0,
         {{"outer/dest/C:", "folder"}, {"outer/dest/C:/x", "file: abc"}}},
        // Bytes the file system takes are kept; fir list escapes them.
        {"NameWithControlBytes", one("a\x01\x1b[2J\n.txt", kAbc), messages::kUnpacked, 0,
         {{"outer/dest/a\x01\x1b[2J\n.txt", "file: abc"}}},
        {"FolderIsReadOnly", one("a.txt", kAbc), "", host::kErrAccessDenied, {},
         [](Layout& l) -> std::optional<std::string> {
             fs::permissions(l.dest, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
             return {};
         },
         true},
        // The link itself is replaced; what it points to is never written.
        {"ExistingLinkOfTheMembersName", one("a.txt", kAbc), messages::kUnpacked, 0, kAbcWritten,
         [](Layout& l) -> std::optional<std::string> {
             fs::create_symlink("../keep.txt", l.dest + "/a.txt");
             return {};
         }},
        {"ExistingLinkToAFolderOfTheMembersName", one("a.txt", kAbc), messages::kUnpacked, 0, kAbcWritten,
         [](Layout& l) -> std::optional<std::string> {
             fs::create_directory_symlink("..", l.dest + "/a.txt");
             return {};
         }},
        // No step of a name goes through a link planted in the folder, at
        // whatever depth, nor one that stays inside it.
        {"LinkAtTheFirstStepLeadingOut", one("cfg\\app.conf", kAbc), "", host::kErrAccessDenied, {},
         [](Layout& l) -> std::optional<std::string> {
             fs::create_directory_symlink("../..", l.dest + "/cfg");
             return {};
         }},
        {"LinkAtADeeperStepLeadingOut", one("a/b\\cfg\\keep.txt", kAbc), "", host::kErrAccessDenied, {},
         [](Layout& l) -> std::optional<std::string> {
             fs::create_directories(l.dest + "/a/b");
             fs::create_directory_symlink(l.top.path(), l.dest + "/a/b/cfg");
             return {};
         }},
        {"LinkToAFolderInsideTheFolder", one("alias\\x", kAbc), "", host::kErrAccessDenied, {},
         [](Layout& l) -> std::optional<std::string> {
             fs::create_directory(l.dest + "/real");
             fs::create_directory_symlink("real", l.dest + "/alias");
             return {};
         }},
        // Refused for its "." step before any step is looked at.
        {"LinkAfterADotStep", one(".\\cfg\\keep.txt", kAbc), "", host::kErrPathNotFound, {},
         [](Layout& l) -> std::optional<std::string> {
             fs::create_directory_symlink("..", l.dest + "/cfg");
             return {};
         }},
        {"RealSubfolderTakesTheFile", one("a\\b\\x", kAbc), messages::kUnpacked, 0, {{"outer/dest/a/b/x", "file: abc"}},
         [](Layout& l) -> std::optional<std::string> {
             fs::create_directories(l.dest + "/a/b");
             return {};
         }},
        // The folder itself may be a link.
        {"FolderIsALink", one("a.txt", kAbc), messages::kUnpacked, 0, kAbcWritten,
         [](Layout& l) -> std::optional<std::string> {
             fs::create_directory_symlink("outer/dest", l.top.at("via"));
             return l.top.at("via");
         }},
        {"ExistingFifoOfTheMembersName", one("a.txt", kAbc), "", host::kErrAccessDenied, {},
         [](Layout& l) -> std::optional<std::string> {
             ::mkfifo((l.dest + "/a.txt").c_str(), 0644);
             return {};
         }},
        // A write past the file size limit fails naming the file; the
        // earlier file of that name stays whole and no temporary file is
        // left behind.
        {"FileSizeLimitWhileWriting", one("earlier.txt", std::string(100000, 'n')), "", host::kErrFileTooLarge, {},
         {}, false, 50000},
    };
    rows.insert(rows.end(), posixRows.begin(), posixRows.end());
#else
    // A drive prefix would leave the folder.
    rows.push_back({"NameWithADrive", one("C:\\x", kAbc), "", host::kErrPathNotFound});
#endif
    return rows;
}

class HostileContainer : public testing::TestWithParam<Row> {};

TEST_P(HostileContainer, EndsAsExpectedAndHarmsNothingOutsideItsMembers)
{
    const Row& row = GetParam();
    Layout layout;
#ifndef _WIN32
    const bool unprivileged = row.needsPermissionBits && ::geteuid() == 0;
    if (unprivileged) {
        // Reachable by that user, and the folder its own.
        fs::permissions(layout.top.path(), fs::perms::all);
        ASSERT_EQ(::chown(layout.dest.c_str(), test::kUnprivilegedUser, test::kUnprivilegedUser), 0);
    }
#endif
    writeFile(layout.top.at("c.fir"), row.container);
    std::string folder = layout.dest;
    if (row.prepare) folder = row.prepare(layout).value_or(layout.dest);
    Tree expected = treeOf(layout.top.path());
    for (const auto& [path, entry] : row.written) expected[path] = entry;

    const std::vector<std::string> messages =
        row.error ? std::vector<std::string>{} : std::vector<std::string>{row.message};
    // The input/output error's code, or kOtherMessages when the messages
    // differ.
    constexpr int kOtherMessages = 254;
    const auto run = [&] {
        Recorder recorder;
#ifndef _WIN32
        std::optional<test::FileSizeLimit> limit;
        if (row.fileSizeLimit) limit.emplace(*row.fileSizeLimit);
#endif
        recorder.outcome(UnpackFile(layout.top.at("c.fir"), folder, recorder.feedback()));
        EXPECT_EQ(recorder.messages, messages);
        return recorder.messages == messages ? recorder.errorCode : kOtherMessages;
    };
#ifndef _WIN32
    const int error = unprivileged ? test::asUnprivilegedUser(run) : run();
#else
    const int error = run();
#endif

    EXPECT_EQ(error, row.error);
    EXPECT_EQ(treeOf(layout.top.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(BadInputs, HostileContainer, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

#ifndef _WIN32
// What a replaced file keeps, and what a user without privileges may not
// replace. Each row unpacks one member "f.txt" over an earlier file of that
// name in dest, set up as the row says, and checks the mode and owner after.
struct OwnerRow {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
    uid_t fileOwner;  // and group; 0 for root
    bool unprivileged;
    int error;
    mode_t modeAfter;
    uid_t ownerAfter;
};

std::ostream& operator<<(std::ostream& out, const OwnerRow& row)
{
    return out << row.name;
}

class ReplacedFile : public testing::TestWithParam<OwnerRow> {};

TEST_P(ReplacedFile, KeepsWhatTheUserSetOnIt)
{
    const OwnerRow& row = GetParam();
    const bool root = ::geteuid() == 0;
    if ((row.fileOwner != 0 || row.unprivileged) && !root) GTEST_SKIP() << "needs root to set the owner or the user";
    Layout layout;
    writeFile(layout.top.at("c.fir"), one("f.txt", "new"));
    const std::string target = layout.dest + "/f.txt";
    writeFile(target, "earlier");
    ASSERT_EQ(::chown(target.c_str(), row.fileOwner, row.fileOwner), 0);
    ASSERT_EQ(::chmod(target.c_str(), row.fileMode), 0);
    ASSERT_EQ(::chmod(layout.dest.c_str(), row.folderMode), 0);
    fs::permissions(layout.top.path(), fs::perms::all);
    fs::permissions(layout.top.at("outer"), fs::perms::all);
    const Tree before = treeOf(layout.top.path());

    const auto unpack = [&] {
        Recorder recorder;
        return test::errorCodeOf(UnpackFile(layout.top.at("c.fir"), layout.dest, recorder.feedback()));
    };
    const int error = row.unprivileged ? test::asUnprivilegedUser(unpack) : unpack();
    EXPECT_EQ(error, row.error);

    Tree expected = before;
    if (row.error == 0) expected["outer/dest/f.txt"] = "file: new";
    EXPECT_EQ(treeOf(layout.top.path()), expected);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, row.modeAfter);
    EXPECT_EQ(st.st_uid, row.ownerAfter);
    EXPECT_EQ(st.st_gid, row.ownerAfter);
}

constexpr uid_t kRoot = 0;
constexpr uid_t kOther = 65534;

INSTANTIATE_TEST_SUITE_P(
    OwnersAndModes, ReplacedFile,
    testing::Values(
        // A private file does not come back readable to all.
        OwnerRow{"PrivateFileStaysPrivate", 0755, 0600, kRoot, false, 0, 0600, kRoot},
        OwnerRow{"ExecutableStaysExecutable", 0755, 0750, kRoot, false, 0, 0750, kRoot},
        OwnerRow{"SetUserBitIsDropped", 0755, 04755, kRoot, false, 0, 0755, kRoot},
        // Root gives the new file the earlier one's owner and group.
        OwnerRow{"OwnerAndGroupKept", 0755, 0640, kOther, false, 0, 0640, kOther},
        // A user may not replace a file it may not write, though the folder
        // would let it.
        OwnerRow{"OthersFileInAnOpenFolderIsRefused", 0777, 0644, kRoot, true, host::kErrAccessDenied, 0644, kRoot},
        // A file it may write, in a folder that takes no new file, is
        // refused, never written in place: a stop half way would leave it
        // torn.
        OwnerRow{"WritableFileInAClosedFolderIsRefused", 0755, 0666, kRoot, true, host::kErrAccessDenied, 0666,
                 kRoot}),
    [](const testing::TestParamInfo<OwnerRow>& info) { return std::string(info.param.name); });
#endif

} // namespace
} // namespace dromlet
