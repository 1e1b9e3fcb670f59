// The contract of the host file layer, run against whichever backend was built.

#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_syntax.h"
#include "host/source_folder.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>

#ifndef _WIN32
#include "host/posix_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <vector>

namespace dromlet {
namespace {

using test::errorCodeOf;
using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(IoErrorText, ChosenByTheWindowsCode)
{
    const std::vector<std::pair<int, std::string>> table = {
        {2, "File not found"},   {3, "Invalid filename"},        {4, "Too many open files"},
        {5, "File access denied"}, {28, "I/O error 28"}, {112, "No space left on the device"},
        {19, "Read-only file system"},
    };
    for (const auto& [code, text] : table) EXPECT_EQ(host::IoError(code).what(), text) << code;
}

TEST(IoErrorText, SystemNumbersWithoutACounterpartNeverReadAsTheTable)
{
    for (const int code : {2, 3, 4, 5, 100, 101, 106, 28})
        EXPECT_EQ(host::unlistedError(code).what(), "I/O error " + std::to_string(code)) << code;
}

#ifndef _WIN32
TEST(IoErrorTextPosix, ErrnoWithoutAWindowsCounterpartShowsItsNumber)
{
    struct Case {
        int err;
        const char* text;
    };
    // EIO is 5, ENETDOWN 100, ENETUNREACH 101, EISCONN 106 on Linux: the
    // same numbers as table entries that mean something else.
    for (const Case c : {Case{EIO, "I/O error 5"}, Case{ENETDOWN, "I/O error 100"}, Case{ENETUNREACH, "I/O error 101"},
                         Case{EISCONN, "I/O error 106"}, Case{EACCES, "File access denied"},
                         Case{EMFILE, "Too many open files"}}) {
        try {
            host::posix::fail(c.err, "/");
        } catch (const host::IoError& error) {
            EXPECT_STREQ(error.what(), c.text) << c.err;
        }
    }
}
#endif

TEST(IoErrorText, FullStopAppendedAfterLettersAndDigitsOnly)
{
    EXPECT_EQ(host::withFullStop("File not found"), "File not found.");
    EXPECT_EQ(host::withFullStop("I/O error 28"), "I/O error 28.");
    EXPECT_EQ(host::withFullStop("Error reading data from file!"), "Error reading data from file!");
    EXPECT_EQ(host::withFullStop("Done."), "Done.");
    EXPECT_EQ(host::withFullStop("(x)"), "(x)");
    EXPECT_EQ(host::withFullStop(""), "");
}

TEST(HostFiles, OpenFailuresCarryWindowsCodes)
{
    TempDir dir;
    writeFile(dir.at("file"), "x");
    std::filesystem::create_directory(dir.at("folder"));

    EXPECT_EQ(errorCodeOf([&] { host::openForReading(dir.at("missing")); }), host::kErrFileNotFound);
    EXPECT_EQ(errorCodeOf([&] { host::openForReading(dir.at("nofolder/file")); }), host::kErrPathNotFound);
    EXPECT_EQ(errorCodeOf([&] { host::openForReading(dir.at("folder")); }), host::kErrAccessDenied);
    EXPECT_EQ(errorCodeOf([&] { host::createAlways(dir.at("nofolder/new")); }), host::kErrPathNotFound);
    EXPECT_EQ(errorCodeOf([&] { host::createAlways(dir.at("folder")); }), host::kErrAccessDenied);
}

TEST(HostFiles, ReadOnlyFileIsNeverOpenedForWritingNorTruncated)
{
    TempDir dir;
    const std::string path = dir.at("ro.bin");
    writeFile(path, "keep");
    test::makeReadOnly(path);

    EXPECT_EQ(errorCodeOf([&] { host::createAlways(path); }), host::kErrAccessDenied);
    EXPECT_EQ(errorCodeOf([&] { host::createReplacement(path); }), host::kErrAccessDenied);
    EXPECT_EQ(readFile(path), "keep");
    // Reading alone is allowed.
    EXPECT_EQ(host::openForReading(path)->size(), 4u);
}

TEST(HostFiles, ReadsAndWritesCountBytes)
{
    TempDir dir;
    const auto file = host::createAlways(dir.at("f"));
    EXPECT_EQ(file->write("abcdef", 6), 6u);
    EXPECT_EQ(file->size(), 6u);
    file->seek(2);
    char buffer[8] = {};
    EXPECT_EQ(file->read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(file->read(buffer, sizeof buffer), 0u);
    file->close();
    file->close();
}

TEST(HostFiles, CreateAlwaysTruncates)
{
    TempDir dir;
    writeFile(dir.at("f"), "old content");
    host::createAlways(dir.at("f"))->close();
    EXPECT_EQ(readFile(dir.at("f")), "");
}

TEST(HostReplacement, TargetChangesOnlyOnCommit)
{
    TempDir dir;
    const std::string target = dir.at("t.bin");
    writeFile(target, "earlier");
    {
        const auto replacement = host::createReplacement(target);
        replacement->file().write("torn", 4);
        // Dropped without commit, as on a failure.
    }
    EXPECT_EQ(readFile(target), "earlier");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t.bin"});

    const auto replacement = host::createReplacement(target);
    replacement->file().write("new", 3);
    replacement->commit();
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t.bin"});
}

TEST(HostReplacement, NewTargetGetsItsNameOnlyOnCommit)
{
    TempDir dir;
    const std::string target = dir.at("t.bin");
    {
        const auto replacement = host::createReplacement(target);
        replacement->file().write("torn", 4);
        // Dropped without commit, as on a failure.
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{});

    const auto replacement = host::createReplacement(target);
    replacement->file().write("new", 3);
    // Until it is complete, a stopped process leaves nothing under the name.
    EXPECT_FALSE(std::filesystem::exists(target));
    replacement->commit();
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t.bin"});
}

TEST(HostReplacement, NameTakenMeanwhileIsReplacedOnCommit)
{
    TempDir dir;
    const std::string target = dir.at("t.bin");
    const auto replacement = host::createReplacement(target);
    replacement->file().write("new", 3);
    writeFile(target, "appeared meanwhile");
    replacement->commit();
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t.bin"});
}

TEST(HostReplacement, DroppedNewTargetSparesAFileThatTookItsName)
{
    TempDir dir;
    const std::string target = dir.at("t.bin");
    auto replacement = host::createReplacement(target);
    replacement->file().write("torn", 4);
    writeFile(dir.at("other"), "someone else's");
    std::filesystem::rename(dir.at("other"), target);
    replacement.reset();
    EXPECT_EQ(readFile(target), "someone else's");
}

TEST(HostReplacement, NamesCloseToDeviceNamesAreOrdinaryFiles)
{
    TempDir dir;
    const std::vector<std::string> names = {"AUX1", "COM10", "CONSOLE", "LPT", "nul_", "xcon.txt"};
    for (const auto& name : names) {
        const auto replacement = host::createReplacement(dir.path() + host::folderSeparator() + name);
        replacement->file().write(name.data(), name.size());
        replacement->commit();
        EXPECT_EQ(readFile(dir.at(name)), name);
    }
    // No temporary file is left behind.
    EXPECT_EQ(dir.names().size(), names.size());
}

TEST(HostReplacement, RefusesAFolderAndAMissingFolder)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("folder"));
    EXPECT_EQ(errorCodeOf([&] { host::createReplacement(dir.at("folder")); }), host::kErrAccessDenied);
    EXPECT_EQ(errorCodeOf([&] { host::createReplacement(dir.at("nofolder/x")); }), host::kErrPathNotFound);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
}

// The folder a replacement began in is the one its file lands in, though
// that folder is moved away and another takes its name before the commit;
// never the one that took the name.
TEST(HostReplacement, LandsInTheFolderItBeganInThoughThatIsMovedMeanwhile)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("dest/sub"));
    {
        const auto folder = host::openFolder(dir.at("dest"));
        const auto member = folder->createReplacement("sub\\m.txt");
        member->file().write("member", 6);
        const auto container = host::createReplacement(dir.at("dest/sub/c.fir"));
        container->file().write("container", 9);
        std::error_code error;
        std::filesystem::rename(dir.at("dest/sub"), dir.at("moved"), error);
        if (error) GTEST_SKIP() << "this system moves no folder with open files in it";
        std::filesystem::create_directory(dir.at("dest/sub"));
        const int memberError = errorCodeOf([&] { member->commit(); });
        const int containerError = errorCodeOf([&] { container->commit(); });
        EXPECT_TRUE(std::filesystem::is_empty(dir.at("dest/sub")));
        if (memberError == 0) {
            EXPECT_EQ(readFile(dir.at("moved/m.txt")), "member");
        }
        if (containerError == 0) {
            EXPECT_EQ(readFile(dir.at("moved/c.fir")), "container");
        }
    }
#ifndef _WIN32
    // Both in place, and no temporary file left. Wine takes a file relative
    // to a folder by the path the folder had when it was opened: it finds
    // nothing there to rename, nor to remove.
    EXPECT_EQ(test::namesIn(dir.at("moved")), (std::vector<std::string>{"c.fir", "m.txt"}));
#endif
}

// `steps` joined by the host's separator.
std::string hostPath(std::initializer_list<std::string> steps)
{
    std::string path;
    for (const std::string& step : steps) path += (path.empty() ? "" : std::string(1, host::folderSeparator())) + step;
    return path;
}

// The IoError `action` throws; a failure of the test when it throws none.
host::IoError errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const host::IoError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return host::IoError(0);
}

void writeMember(host::Folder& folder, const std::string& name, const std::string& bytes)
{
    const auto replacement = folder.createReplacement(name);
    replacement->file().write(bytes.data(), bytes.size());
    replacement->commit();
}

// Folders missing on the way of a member are made inside the folder, one
// step at a time, beside folders that are there already.
TEST(HostFolder, MakesTheMissingFoldersOfAMember)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("dest/old"));
    const auto folder = host::openFolder(dir.at("dest"));
    writeMember(*folder, "a\\b/c\\m.txt", "deep");
    writeMember(*folder, "old\\new\\n.txt", "beside");
    writeMember(*folder, "a\\b\\o.txt", "again");
    EXPECT_EQ(test::treeOf(dir.at("dest")), (test::Tree{{"a", "folder"},
                                                       {"a/b", "folder"},
                                                       {"a/b/c", "folder"},
                                                       {"a/b/c/m.txt", "file: deep"},
                                                       {"a/b/o.txt", "file: again"},
                                                       {"old", "folder"},
                                                       {"old/new", "folder"},
                                                       {"old/new/n.txt", "file: beside"}}));
#ifndef _WIN32
    // As mkdir makes them: the umask takes its bits away.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    struct stat st {};
    ASSERT_EQ(::stat(dir.at("dest/a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777 & ~umask);
#endif
}

// A file where a member needs a folder (one an earlier member wrote, say)
// stops that member, named whole, and nothing is written or made for it.
TEST(HostFolder, FileInTheWayOfAFolderIsNamedWithTheMember)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("dest/sub"));
    writeFile(dir.at("dest/x"), "file");
    writeFile(dir.at("dest/sub/f"), "file");
    const test::Tree before = test::treeOf(dir.path());
    const auto folder = host::openFolder(dir.at("dest"));
    for (const std::vector<std::string>& steps : {std::vector<std::string>{"x", "y"},
                                                   std::vector<std::string>{"x", "new", "y"},
                                                   std::vector<std::string>{"sub", "f", "g.txt"}}) {
        std::string name;
        std::string shown = dir.at("dest");
        for (const std::string& step : steps) {
            name += (name.empty() ? "" : "\\") + step;
            shown += host::folderSeparator() + step;
        }
        const host::IoError error = errorOf([&] { folder->createReplacement(name); });
        EXPECT_EQ(error.code(), host::kErrNotAFolder) << name;
        EXPECT_EQ(error.path(), shown) << name;
    }
    EXPECT_EQ(test::treeOf(dir.path()), before);
}

// The destination is made with its missing parents; a file in the way of
// it is named by the destination.
TEST(HostOpenOrMakeFolder, MakesTheDestinationWithItsParents)
{
    TempDir dir;
    const std::string made = hostPath({dir.path(), "new", "deeper", "dest"});
    writeMember(*host::openOrMakeFolder(made), "m.txt", "in");
    EXPECT_EQ(readFile(hostPath({made, "m.txt"})), "in");
    // There already: opened as it is.
    writeMember(*host::openOrMakeFolder(made), "n.txt", "too");
    EXPECT_EQ(test::namesIn(made), (std::vector<std::string>{"m.txt", "n.txt"}));

    writeFile(dir.at("file"), "kept");
    for (const std::string& path : {dir.at("file"), hostPath({dir.path(), "file", "dest"}),
                                    hostPath({dir.path(), "file", "deeper", "dest"})}) {
        const host::IoError error = errorOf([&] { host::openOrMakeFolder(path); });
        EXPECT_EQ(error.code(), host::kErrPathNotFound) << path;
        EXPECT_EQ(error.path(), path);
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"file", "new"}));
    EXPECT_EQ(readFile(dir.at("file")), "kept");
}

// The key tells folders apart, and finds one folder by any path to it.
TEST(HostCheckListable, GivesTheFolderKeyOrNamesTheFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("one/two"));
    const std::string sep(1, host::folderSeparator());
    const host::FolderKey one = host::checkListable(dir.at("one") + sep);
    EXPECT_EQ(host::checkListable(hostPath({dir.path(), "one", "two", ".."}) + sep), one);
    EXPECT_FALSE(host::checkListable(dir.at("one/two") + sep) == one);
    EXPECT_FALSE(host::checkListable(dir.path() + sep) == one);

    const host::IoError error = errorOf([&] { host::checkListable(dir.at("missing") + sep); });
    EXPECT_EQ(error.code(), host::kErrPathNotFound);
    EXPECT_EQ(error.path(), dir.at("missing"));
}

// A member is read by its row, a path in the packed folder with "\"
// between its steps; a container there is told from a file of its name in
// another folder.
TEST(HostSourceFolder, ReadsRowsInSubfoldersAndKnowsTheContainerThere)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("top/sub/deeper"));
    writeFile(dir.at("top/sub/c.ini"), "[c]");
    writeFile(dir.at("top/sub/deeper/d.img"), "disk");
    writeFile(dir.at("top/c.fir"), "");
    writeFile(dir.at("top/sub/c.fir"), "");
    const std::string sep(1, host::folderSeparator());
    const auto folder = host::openSourceFolder(dir.at("top") + sep);

    const auto file = folder->openForReading("sub\\c.ini");
    char bytes[8] = {};
    EXPECT_EQ(std::string(bytes, file->read(bytes, sizeof bytes)), "[c]");
    EXPECT_EQ(folder->regularFileSize("sub\\deeper\\d.img"), std::optional<std::uint64_t>(4));
    EXPECT_EQ(folder->regularFileSize("sub\\deeper"), std::nullopt);
    EXPECT_EQ(folder->pathOf("sub\\deeper\\d.img"), dir.at("top") + sep + sep + hostPath({"sub", "deeper", "d.img"}));

    const std::vector<std::pair<std::string, int>> missing = {{"sub\\none.txt", host::kErrFileNotFound},
                                                              {"nosub\\none.txt", host::kErrPathNotFound}};
    for (const auto& [row, code] : missing) {
        const host::IoError error = errorOf([&, &path = row] { folder->openForReading(path); });
        EXPECT_EQ(error.code(), code) << row;
        EXPECT_EQ(error.path(), folder->pathOf(row)) << row;
    }

    struct Case {
        const char* row;
        std::string container;
        bool entry;
    };
    for (const Case& c : {Case{"sub\\c.fir", dir.at("top/sub/c.fir"), true},
                          Case{"sub\\c.fir", hostPath({dir.path(), "top", "sub", "deeper", "..", "c.fir"}), true},
                          Case{"c.fir", dir.at("top/c.fir"), true},
                          Case{"sub\\c.fir", dir.at("top/c.fir"), false},
                          Case{"c.fir", dir.at("top/sub/c.fir"), false},
                          Case{"sub\\c.ini", dir.at("top/sub/c.fir"), false},
                          Case{"sub\\deeper\\c.fir", dir.at("top/sub/deeper/c.fir"), true},
                          Case{"sub\\deeper\\c.fir", dir.at("top/sub/c.fir"), false}})
        EXPECT_EQ(folder->isEntry(c.row, c.container), c.entry) << c.row << " / " << c.container;
}

std::vector<std::string> listing(const std::string& pattern)
{
    std::vector<std::string> names;
    host::DirEntry entry;
    const auto search = host::findFirst(pattern, entry);
    if (!search) return names;
    do {
        names.push_back(entry.name + (entry.isDirectory() ? "/" : ""));
    } while (search->next(entry));
    return names;
}

TEST(HostDirSearch, ListsDotsFirstThenNamesWithLettersAsCapitals)
{
    TempDir dir;
    for (const char* name : {"beta", "Zeta", "_x", "Alpha", "a"}) writeFile(dir.at(name), "");
    std::filesystem::create_directory(dir.at("Sub"));
    EXPECT_EQ(listing(dir.path() + host::folderSeparator() + "*.*"),
              (std::vector<std::string>{"./", "../", "a", "Alpha", "beta", "Sub/", "Zeta", "_x"}));
}

// Letters beyond ASCII too, as Windows compares them: "ёлка" (Ё, U+0401)
// before "папка" (П, А), before "Прошивка.bin" (П, Р).
TEST(HostDirSearch, ListsLettersBeyondAsciiAsCapitalsToo)
{
    TempDir dir;
    for (const char* name : {"Прошивка.bin", "Zeta", "папка", "Ωmega", "ёлка", "_x"}) {
        const std::string path = dir.path() + host::folderSeparator() + name;
        std::ofstream out(std::filesystem::path(std::u8string(path.begin(), path.end())));
        if (!out) GTEST_SKIP() << "this file system takes no such names here";
    }
    EXPECT_EQ(listing(dir.path() + host::folderSeparator() + "*.*"),
              (std::vector<std::string>{"./", "../", "Zeta", "_x", "Ωmega", "ёлка", "папка", "Прошивка.bin"}));
}

#ifndef _WIN32
// Makes an empty file in `dir` for each of `listed` but its leading "./" and
// "../", the last first, so that the listing's order is not the making's:
// false when the file system takes no such names.
bool madeInReverse(const TempDir& dir, const std::vector<std::string>& listed)
{
    for (auto name = listed.rbegin(); name != listed.rend() - 2; ++name)
        if (!std::ofstream(dir.path() + "/" + *name)) return false;
    return true;
}
#endif

// A folder mixing UTF-8 names with names of other bytes lists by one rule:
// characters by their capitals, each byte outside UTF-8 after every
// character, a name that begins another first.
TEST(HostDirSearch, ListsNamesMixingUtf8AndOtherBytesInOneOrder)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16";
#else
    TempDir dir;
    const std::vector<std::string> listed = {"./", "../", "B", "b\x80", "\xD0\xB0", "\xD0\x91", "\xD0\xA0\xFF",
                                             "\xCF\xF0.bin", "\xFF"};
    if (!madeInReverse(dir, listed)) GTEST_SKIP() << "this file system takes no such names here";
    EXPECT_EQ(listing(dir.path() + "/*.*"), listed);
#endif
}

// A character beyond U+FFFF by its first UTF-16 unit, as Windows compares
// them: "😀" (D83D) after "Я" (042F), before a byte outside UTF-8 (after
// every surrogate's first unit) and "Ａ" (FF21); "😀" before "😀a", the name
// that begins another first.
TEST(HostDirSearch, ListsCharactersBeyondTheBasicPlaneByTheirFirstUnit)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16";
#else
    TempDir dir;
    const std::vector<std::string> listed = {"./", "../", "z", "\xD0\xAF", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" "a",
                                             "\xFF", "\xEF\xBC\xA1"};
    if (!madeInReverse(dir, listed)) GTEST_SKIP() << "this file system takes no such names here";
    EXPECT_EQ(listing(dir.path() + "/*.*"), listed);
#endif
}

// Letters of every script by the capitals Windows gives them, and a letter
// it gives none by itself: "ə" (Ə) before "Ɛ", "ω" (Ω) before the final
// sigma "ς" (its own capital), Cherokee "Ꭰ" before Georgian "ა" (Ა).
TEST(HostDirSearch, ListsEveryScriptByWindowsCapitals)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows lists its own names";
#else
    TempDir dir;
    const std::vector<std::string> listed = {"./", "../", "\u0259", "\u0190", "\u03C9", "\u03C2", "\u13A0", "\u10D0"};
    if (!madeInReverse(dir, listed)) GTEST_SKIP() << "this file system takes no such names here";
    EXPECT_EQ(listing(dir.path() + "/*.*"), listed);
#endif
}

TEST(HostDirSearch, MissingFolderGivesNoSearch)
{
    TempDir dir;
    host::DirEntry entry;
    EXPECT_EQ(host::findFirst(dir.at("missing") + host::folderSeparator() + "*.*", entry), nullptr);
}

TEST(HostFilesPosix, FullDiskGivesAShortWrite)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no device that is always full";
#else
    const auto full = host::createAlways("/dev/full");
    EXPECT_EQ(full->write("abc", 3), 0u);
#endif
}

// A link to a folder is listed as a folder, as Windows lists a folder link,
// so that it is descended; a link that leads nowhere, or to a file, is not.
TEST(HostDirSearchPosix, LinkToAFolderIsListedAsAFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows lists a link with the attributes it gives, and making one needs a privilege";
#else
    TempDir dir;
    std::filesystem::create_directory(dir.at("real"));
    writeFile(dir.at("file"), "");
    std::filesystem::create_directory_symlink(dir.at("real"), dir.at("link"));
    std::filesystem::create_symlink(dir.at("file"), dir.at("filelink"));
    std::filesystem::create_symlink(dir.at("missing"), dir.at("dangling"));
    EXPECT_EQ(listing(dir.path() + host::folderSeparator() + "*.*"),
              (std::vector<std::string>{"./", "../", "dangling", "file", "filelink", "link/", "real/"}));
#endif
}

#ifndef _WIN32
// Links planted inside the folder written into are never gone through,
// neither to a folder elsewhere nor to one that a step would make: nothing
// is made where they lead.
TEST(HostFolderPosix, NoStepGoesThroughALinkNorMakesAFolderWhereOneLeads)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("dest/sub"));
    std::filesystem::create_directory(dir.at("private"));
    std::filesystem::create_directory_symlink(dir.at("private"), dir.at("dest/cfg"));
    std::filesystem::create_directory_symlink(dir.at("private/made"), dir.at("dest/sub/dangling"));
    const test::Tree before = test::treeOf(dir.path());
    const auto folder = host::openFolder(dir.at("dest"));
    for (const char* name : {"cfg\\app.conf", "cfg\\new\\app.conf", "sub\\dangling\\app.conf",
                             "sub/dangling/new/app.conf"}) {
        const host::IoError error = errorOf([&] { folder->createReplacement(name); });
        EXPECT_EQ(error.code(), host::kErrAccessDenied) << name;
    }
    EXPECT_EQ(test::treeOf(dir.path()), before);
}

// Links in a row in a shared folder, as another user may have put them
// there, and whether the kernel with fs.protected_symlinks on follows them.
constexpr uid_t kOtherUser = 54321;
struct SharedFolderLinks {
    const char* name;
    mode_t shared;             // the mode of the folder holding the links
    uid_t sharedOwner;
    std::vector<uid_t> links;  // the owners of the links in a row, the first at the target
    bool followed;
};
const SharedFolderLinks kSharedFolderLinks[] = {
    {"planted by another user", 01777, 0, {kOtherUser}, false},
    {"this user's own", 01777, 0, {0}, true},
    {"the folder owner's", 01777, kOtherUser, {kOtherUser}, true},
    {"another user's in a folder that is not sticky", 0777, 0, {kOtherUser}, true},
    {"this user's own leading to a planted one", 01777, 0, {0, kOtherUser}, false},
};

// A link at a replacement's target is followed as the kernel follows one
// with fs.protected_symlinks on, whatever the system's setting: in a sticky
// folder that everyone may write, only a link of this user's own or of the
// folder's owner. One planted there by another user gets neither its target
// nor itself replaced, and nothing is made where a dangling one leads.
// Planting another user's link takes root.
TEST(HostReplacementPosix, LinkInASharedFolderIsFollowedOnlyAsTheKernelWould)
{
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link takes root";
    for (const SharedFolderLinks& c : kSharedFolderLinks) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dangling ? ", leading nowhere" : ""));
            TempDir dir;
            std::filesystem::create_directory(dir.at("shared"));
            ASSERT_EQ(::chmod(dir.at("shared").c_str(), c.shared), 0);
            ASSERT_EQ(::chown(dir.at("shared").c_str(), c.sharedOwner, 0), 0);
            if (!dangling) writeFile(dir.at("precious.txt"), "precious");
            for (std::size_t i = 0; i < c.links.size(); ++i) {
                const std::string link = dir.at("shared/link" + std::to_string(i));
                const std::string to = i + 1 < c.links.size() ? "link" + std::to_string(i + 1) : dir.at("precious.txt");
                std::filesystem::create_symlink(to, link);
                ASSERT_EQ(::lchown(link.c_str(), c.links[i], 0), 0);
            }
            test::Tree expected = test::treeOf(dir.path());

            const std::string target = dir.at("shared/link0");
            if (c.followed) {
                const auto replacement = host::createReplacement(target);
                replacement->file().write("new", 3);
                replacement->commit();
                EXPECT_EQ(readFile(dir.at("precious.txt")), "new");
                expected.erase("precious.txt");
            } else {
                EXPECT_EQ(errorCodeOf([&] { host::createReplacement(target); }), host::kErrAccessDenied);
            }
            test::Tree after = test::treeOf(dir.path());
            if (c.followed) after.erase("precious.txt");
            EXPECT_EQ(after, expected);
        }
    }
}

// A destination reached through a link at its last step is opened as the
// kernel opens it with fs.protected_symlinks on, whatever the system's
// setting: a folder named beside a container in a shared folder is never
// another user's planted way into a folder of this user's.
TEST(HostOpenOrMakeFolderPosix, LinkInASharedFolderIsFollowedOnlyAsTheKernelWould)
{
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link takes root";
    for (const SharedFolderLinks& c : kSharedFolderLinks) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.at("shared"));
        ASSERT_EQ(::chmod(dir.at("shared").c_str(), c.shared), 0);
        ASSERT_EQ(::chown(dir.at("shared").c_str(), c.sharedOwner, 0), 0);
        std::filesystem::create_directory(dir.at("victim"));
        writeFile(dir.at("victim/a.txt"), "precious");
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            const std::string link = dir.at("shared/box" + std::to_string(i));
            const std::string to = i + 1 < c.links.size() ? "box" + std::to_string(i + 1) : dir.at("victim");
            std::filesystem::create_symlink(to, link);
            ASSERT_EQ(::lchown(link.c_str(), c.links[i], 0), 0);
        }
        const test::Tree before = test::treeOf(dir.path());
        const std::string destination = dir.at("shared/box0");
        if (c.followed) {
            writeMember(*host::openOrMakeFolder(destination), "a.txt", "new");
            EXPECT_EQ(readFile(dir.at("victim/a.txt")), "new");
        } else {
            EXPECT_EQ(errorCodeOf([&] { host::openOrMakeFolder(destination); }), host::kErrAccessDenied);
            EXPECT_EQ(errorCodeOf([&] { host::openFolder(destination + "/"); }), host::kErrAccessDenied);
            EXPECT_EQ(test::treeOf(dir.path()), before);
        }
    }
}

// Links are followed on the way to a destination of the user's choosing.
TEST(HostOpenOrMakeFolderPosix, FollowsLinksOnTheWay)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("real"));
    std::filesystem::create_directory_symlink(dir.at("real"), dir.at("link"));
    writeMember(*host::openOrMakeFolder(dir.at("link/new/dest")), "m.txt", "in");
    EXPECT_EQ(readFile(dir.at("real/new/dest/m.txt")), "in");
}

TEST(HostCheckListablePosix, LinkedFolderHasTheKeyOfTheFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("real"));
    std::filesystem::create_directory_symlink(dir.at("real"), dir.at("link"));
    EXPECT_EQ(host::checkListable(dir.at("link") + "/"), host::checkListable(dir.at("real") + "/"));
}

// A subfolder this user may not read is named. Root reads any folder: the
// check runs as an unprivileged user then.
TEST(HostCheckListablePosix, UnreadableFolderIsNamed)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("locked"));
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(dir.at("locked").c_str(), 0);
    const std::string locked = dir.at("locked");
    const int code = test::asUnprivilegedUser([&] {
        try {
            host::checkListable(locked + "/");
        } catch (const host::IoError& error) {
            return error.path() == locked ? error.code() : 100;
        }
        return 0;
    });
    EXPECT_EQ(code, host::kErrAccessDenied);
}

// A row through a link to a folder is read, and known as the folder's own
// file, as the scan followed the link.
TEST(HostSourceFolderPosix, RowsGoThroughLinksAsTheScanDid)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("top/sub"));
    std::filesystem::create_directory_symlink(dir.at("top/sub"), dir.at("top/alias"));
    writeFile(dir.at("top/sub/c.fir"), "cont");
    const auto folder = host::openSourceFolder(dir.at("top") + "/");
    EXPECT_EQ(folder->regularFileSize("alias\\c.fir"), std::optional<std::uint64_t>(4));
    EXPECT_TRUE(folder->isEntry("alias\\c.fir", dir.at("top/sub/c.fir")));
    EXPECT_TRUE(folder->isEntry("sub\\c.fir", dir.at("top/alias/c.fir")));
}
#endif

// A file kept under a name of the program's own: read as it is, but a link
// of that name is not followed; other failures are openForReading's.
TEST(HostFiles, OpenUnlessLinkReadsAFileAndNothingThroughALink)
{
    TempDir dir;
    writeFile(dir.at("own.txt"), "own");
    const auto file = host::openForReadingUnlessLink(dir.at("own.txt"));
    ASSERT_TRUE(file);
    char bytes[8] = {};
    EXPECT_EQ(file->read(bytes, sizeof bytes), 3u);
    EXPECT_EQ(errorCodeOf([&] { host::openForReadingUnlessLink(dir.at("missing.txt")); }), host::kErrFileNotFound);
#ifndef _WIN32
    std::filesystem::create_symlink(dir.at("own.txt"), dir.at("link.txt"));
    EXPECT_FALSE(host::openForReadingUnlessLink(dir.at("link.txt")));
    std::filesystem::create_symlink(dir.at("missing.txt"), dir.at("dangling.txt"));
    EXPECT_FALSE(host::openForReadingUnlessLink(dir.at("dangling.txt")));
    EXPECT_EQ(errorCodeOf([&] { host::openForReadingUnlessLink("/dev/null"); }), host::kErrAccessDenied);
#endif
}

TEST(HostFiles, DevicesAreNotOpenedAsMembers)
{
#ifdef _WIN32
    const char* device = "NUL";
#else
    const char* device = "/dev/null";
#endif
    EXPECT_EQ(errorCodeOf([&] { host::openForReading(device); }), host::kErrAccessDenied);
}

} // namespace
} // namespace dromlet
