// The contract of the host file layer, run against whichever backend was built.

#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_syntax.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include "host/posix_file.h"

#include <cerrno>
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
        {5, "File access denied"}, {28, "I/O error 28"}, {112, "I/O error 112"},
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

TEST(HostDirSearchPosix, LinkToAFolderIsListedWithoutTheDirectoryBit)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows lists a link with the attributes it gives, and making one needs a privilege";
#else
    TempDir dir;
    std::filesystem::create_directory(dir.at("real"));
    std::filesystem::create_directory_symlink(dir.at("real"), dir.at("link"));
    EXPECT_EQ(listing(dir.path() + host::folderSeparator() + "*.*"),
              (std::vector<std::string>{"./", "../", "link", "real/"}));
#endif
}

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
