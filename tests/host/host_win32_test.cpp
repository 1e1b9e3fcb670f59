// What the Win32 backend of the host layer adds to the shared contract (built
// on Windows only): a
// file written by unpacking is always a file on disk, never a device, a
// stream of another file, or a hidden or system file replaced.

#include "host/wide_names_win32.h"
#include "host/console.h"
#include "host/file_system.h"
#include "host/interrupts.h"
#include "host/io_error.h"
#include "host/path_safety.h"
#include "host/source_folder.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <winioctl.h>

// The file system's upcase of one UTF-16 unit (ntdll).
extern "C" WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR character);

namespace dromlet {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

int replacementErrorCode(const std::string& target)
{
    return test::errorCodeOf([&] { host::createReplacement(target); });
}

// A write whose pipe's reader has gone, as the C library and the system
// tell it: ended quietly; any other failure is told.
TEST(HostConsoleWin32, AClosedPipeIsToldFromOtherWriteFailures)
{
    struct Case {
        int error;
        unsigned long systemError;
        bool pipe;
        bool closed;
    };
    const Case cases[] = {
        {EPIPE, ERROR_BROKEN_PIPE, true, true},
        {EINVAL, ERROR_NO_DATA, true, true},
        {EINVAL, 0, true, true},
        {0, ERROR_BROKEN_PIPE, true, true},
        {EINVAL, ERROR_PIPE_NOT_CONNECTED, true, true},
        {EPIPE, 0, false, true},
        // A file or a device: a full disk, a write refused.
        {EINVAL, ERROR_NO_DATA, false, false},
        {ENOSPC, ERROR_DISK_FULL, false, false},
        {ENOSPC, ERROR_DISK_FULL, true, false},
        {EBADF, ERROR_INVALID_HANDLE, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::closedPipeWrite(c.error, c.systemError, c.pipe), c.closed)
            << c.error << " " << c.systemError << " " << c.pipe;
}

TEST(HostReplacementWin32, NamesWindowsSendsToADeviceOrAStreamAreInvalid)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("sub"));
    writeFile(dir.at("data.bin"), "kept");
    const auto folder = host::openFolder(dir.path());
    for (const char* name : {"CON", "con", "NUL.txt", "Prn.log", "AUX", "aux.tar.gz", "COM1", "com9.bin", "LPT1",
                             "lpt5.txt", "CON .txt", "NUL ", "sub\\CON", "CON\\x", "data.bin:stream", "sub\\x:y"}) {
        EXPECT_EQ(test::errorCodeOf([&] { folder->createReplacement(name); }), host::kErrPathNotFound) << name;
    }
    // A container path: a device is no place for one, the stream of a file
    // neither.
    EXPECT_EQ(replacementErrorCode(dir.path() + "\\CON"), host::kErrAccessDenied);
    EXPECT_EQ(replacementErrorCode(dir.path() + "\\data.bin:stream"), host::kErrPathNotFound);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"data.bin", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.at("sub")));
    EXPECT_EQ(readFile(dir.at("data.bin")), "kept");
}

TEST(HostReplacementWin32, HiddenOrSystemFileIsNotReplaced)
{
    TempDir dir;
    for (const DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        const std::string path = dir.at("marked" + std::to_string(attribute));
        writeFile(path, "kept");
        ASSERT_TRUE(::SetFileAttributesA(path.c_str(), attribute));
        EXPECT_EQ(replacementErrorCode(path), host::kErrAccessDenied) << attribute;
        EXPECT_EQ(readFile(path), "kept");
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_EQ(dir.names().size(), 2u);
}

TEST(HostReplacementWin32, NullDeviceTakesTheBytesDirectly)
{
    const auto replacement = host::createReplacement("NUL");
    EXPECT_EQ(replacement->file().write("abc", 3), 3u);
    replacement->commit();
}

// Makes `link` a junction to the folder `target`, as any user may; false
// where the system cannot.
bool makeJunction(const std::string& link, const std::string& target)
{
    if (!::CreateDirectoryA(link.c_str(), nullptr)) return false;
    const std::wstring full = std::filesystem::absolute(target).wstring();
    const std::wstring substitute = L"\\??\\" + full;
    // The mount point's reparse data: the substitute name and the name
    // shown, each ending in a null.
    const std::size_t names = (substitute.size() + 1 + full.size() + 1) * sizeof(wchar_t);
    std::vector<unsigned char> data(16 + names);
    const auto put16 = [&](std::size_t at, std::size_t value) {
        data[at] = static_cast<unsigned char>(value);
        data[at + 1] = static_cast<unsigned char>(value >> 8);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, sizeof tag);
    put16(4, data.size() - 8);
    put16(8, 0);
    put16(10, substitute.size() * sizeof(wchar_t));
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));
    put16(14, full.size() * sizeof(wchar_t));
    std::memcpy(data.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    std::memcpy(data.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), full.c_str(),
                (full.size() + 1) * sizeof(wchar_t));
    const HANDLE handle = ::CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD returned = 0;
    const BOOL made = handle != INVALID_HANDLE_VALUE &&
                      ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                                        nullptr, 0, &returned, nullptr);
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    if (!made) ::RemoveDirectoryA(link.c_str());
    return made;
}

bool isReparsePoint(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A folder link made either way is no step of a name, nor a last step
// written through. Wine 8 makes neither: it reports success for the
// symbolic link and makes nothing, and refuses the junction.
TEST(HostFolderWin32, NoStepGoesThroughAReparsePoint)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("dest"));
    std::filesystem::create_directories(dir.at("private"));
    std::vector<std::string> links;
    if (::CreateSymbolicLinkA(dir.at("dest\\cfg").c_str(), dir.at("private").c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        isReparsePoint(dir.at("dest\\cfg")))
        links.push_back("cfg");
    if (makeJunction(dir.at("dest\\junction"), dir.at("private")) && isReparsePoint(dir.at("dest\\junction")))
        links.push_back("junction");
    if (links.empty()) GTEST_SKIP() << "this system makes no folder links";
    const auto folder = host::openFolder(dir.at("dest"));
    for (const std::string& link : links) {
        EXPECT_EQ(test::errorCodeOf([&] { folder->createReplacement(link + "\\app.conf"); }), host::kErrAccessDenied)
            << link;
        EXPECT_EQ(test::errorCodeOf([&] { folder->createReplacement(link + "/sub/app.conf"); }), host::kErrAccessDenied)
            << link;
        EXPECT_EQ(test::errorCodeOf([&] { folder->createReplacement(link); }), host::kErrAccessDenied) << link;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.at("private")));
}

// The steps of a name are taken as Windows takes the steps of a path: a
// last one loses its trailing dots and blanks, an earlier one a single
// trailing dot. None leads to the folder above; a last one that names the
// folder it stands in is refused as a folder.
TEST(HostFolderWin32, StepsAreTakenAsInAWindowsPath)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("sub"));
    const auto folder = host::openFolder(dir.path());
    for (const std::string name : {"sub.\\a.txt", "sub\\a.txt. .", "sub/./a.txt."}) {
        const auto replacement = folder->createReplacement(name);
        replacement->file().write(name.data(), name.size());
        replacement->commit();
        EXPECT_EQ(readFile(dir.at("sub\\a.txt")), name);
    }
    for (const char* name : {"sub\\..\\a.txt", "...\\a.txt", "sub\\..", "sub. \\a.txt"})
        EXPECT_EQ(test::errorCodeOf([&] { folder->createReplacement(name); }), host::kErrPathNotFound) << name;
    for (const char* name : {"sub\\...", "sub\\ ", "sub\\."})
        EXPECT_EQ(test::errorCodeOf([&] { folder->createReplacement(name); }), host::kErrAccessDenied) << name;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"sub"});
    EXPECT_EQ(test::namesIn(dir.at("sub")), std::vector<std::string>{"a.txt"});
}

// The destination is made whichever way a Windows path gives it: from the
// working folder, with "/" between steps, behind the "\\?\" prefix; the
// root it starts from is never made.
TEST(HostOpenOrMakeFolderWin32, MakesWindowsPathsOfEveryForm)
{
    TempDir dir;
    wchar_t saved[MAX_PATH] = {};
    ASSERT_TRUE(::GetCurrentDirectoryW(MAX_PATH, saved));
    ASSERT_TRUE(::SetCurrentDirectoryA(dir.path().c_str()));
    struct Case {
        std::string path;
        std::string made;  // relative to the test's folder
    };
    const std::string full = std::filesystem::absolute(dir.path()).string();
    for (const Case& c : {Case{"rel\\a", "rel\\a"}, Case{"slashes/a/b/", "slashes\\a\\b"},
                          Case{".\\dots\\..\\dotted", "dotted"}, Case{full + "\\full\\a", "full\\a"},
                          Case{"\\\\?\\" + full + "\\long\\a", "long\\a"}}) {
        const auto folder = host::openOrMakeFolder(c.path);
        const auto member = folder->createReplacement("m.txt");
        member->file().write("m", 1);
        member->commit();
        EXPECT_EQ(readFile(dir.at(c.made + "\\m.txt")), "m") << c.path;
    }
    ::SetCurrentDirectoryW(saved);
    const std::string root = full.substr(0, 3);
    EXPECT_NO_THROW(host::openOrMakeFolder(root));
    EXPECT_NO_THROW(host::openOrMakeFolder("\\\\?\\" + root));
}

// A folder reached through a junction is the folder it leads to: the same
// key, listed as a folder, and its files read and known through it. Wine 8
// makes no junction.
TEST(HostFolderWin32, JunctionLeadsToItsFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.at("top\\real"));
    writeFile(dir.at("top\\real\\c.fir"), "cont");
    if (!makeJunction(dir.at("top\\alias"), dir.at("top\\real")) || !isReparsePoint(dir.at("top\\alias")))
        GTEST_SKIP() << "this system makes no junction";
    EXPECT_EQ(host::checkListable(dir.at("top\\alias\\")), host::checkListable(dir.at("top\\real\\")));
    host::DirEntry entry;
    std::vector<std::string> folders;
    const auto search = host::findFirst(dir.at("top\\*.*"), entry);
    ASSERT_TRUE(search);
    do {
        if (entry.isDirectory() && entry.name != "." && entry.name != "..") folders.push_back(entry.name);
    } while (search->next(entry));
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"alias", "real"}));
    const auto inside = host::findFirst(dir.at("top\\alias\\*.fir"), entry);
    ASSERT_TRUE(inside);
    EXPECT_EQ(entry.name, "c.fir");
    const auto folder = host::openSourceFolder(dir.at("top\\"));
    EXPECT_EQ(folder->regularFileSize("alias\\c.fir"), std::optional<std::uint64_t>(4));
    EXPECT_TRUE(folder->isEntry("alias\\C.FIR", dir.at("top\\real\\c.fir")));
}

TEST(HostReplacementWin32, TemporaryFileGoesWhenTheProcessIsInterrupted)
{
    // What the console control handler does before the process ends: the
    // temporary file, shared for deletion, goes once its handle is closed.
    TempDir dir;
    auto replacement = host::createReplacement(dir.at("t.bin"));
    replacement->file().write("torn", 4);
    ASSERT_EQ(dir.names().size(), 1u);
    host::removeTemporaryFiles();
    replacement->file().close();
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
    EXPECT_NE(test::errorCodeOf([&] { replacement->commit(); }), 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// Two names land in one file as Windows compares them, whatever the ANSI
// code page: the names are UTF-8 here as on every host.
TEST(HostLandingKeyWin32, NamesLandInOneFileAsWindowsComparesThem)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case c : {
             Case{"Café.TXT", "café.txt", true}, Case{"café.txt", "CAFÉ.TXT", true},
             Case{"Sub\\café. .", "SUB/CAFÉ", true}, Case{"a\\\\b", "a/b", true},
             Case{"файл", "ФАЙЛ", true}, Case{"αλφα", "ΑΛΦΑ", true},
             Case{"café", "cafe", false}, Case{"é", "È", false}, Case{"a/b", "ab", false},
         }) {
        EXPECT_EQ(host::hostLandingKey(c.a) == host::hostLandingKey(c.b), c.same) << c.a << " / " << c.b;
    }
}

// The table windowsNameKey folds by is the system's own, for every unit of
// the BMP: the capital the file system's upcase (RtlUpcaseUnicodeChar) gives,
// which the system's comparison of names without case (CompareStringOrdinal)
// takes as the same, and LCMapStringEx, which hostLandingKey asks, gives too.
TEST(HostLandingKeyWin32, CapitalsAreTheSystemsForEveryBmpCharacter)
{
    std::vector<std::string> differences;
    const auto differs = [&](unsigned unit, const char* system, unsigned capital) {
        if (differences.size() >= 20) return;
        char line[112];
        std::snprintf(line, sizeof line, "U+%04X: ours U+%04X, %s U+%04X", unit,
                      static_cast<unsigned>(host::windowsCapital(unit)), system, capital);
        differences.emplace_back(line);
    };
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const auto ours = static_cast<wchar_t>(host::windowsCapital(unit));
        const auto c = static_cast<wchar_t>(unit);
        const wchar_t upcase = ::RtlUpcaseUnicodeChar(c);
        if (upcase != ours) differs(unit, "RtlUpcaseUnicodeChar's", upcase);
        if (::CompareStringOrdinal(&c, 1, &ours, 1, TRUE) != CSTR_EQUAL)
            differs(unit, "which CompareStringOrdinal takes apart from", unit);
        wchar_t mapped = c;
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &c, 1, &mapped, 1, nullptr, nullptr, 0);
        if (mapped != ours) differs(unit, "LCMapStringEx's", mapped);
    }
    std::string shown;
    for (const std::string& line : differences) shown += line + "\n";
    EXPECT_TRUE(differences.empty()) << shown;
}

TEST(NarrowNamesWin32, ConvertExactlyOrSayTheyCannot)
{
    struct Case {
        std::wstring wide;
        std::string utf8;  // as a listing gives it
        bool exact;
    };
    const std::vector<Case> cases = {
        {L"plain name.txt", "plain name.txt", true},
        // Whatever the ANSI code page holds.
        {L"\u041F\u0440\u0438\u0432\u0435\u0442.txt", "Привет.txt", true},
        {L"\u0391\u03BB\u03C6\u03B1.txt", "Αλφα.txt", true},
        {L"\u4E2D.txt", "中.txt", true},
        {L"a\U0001F600b", "a\xF0\x9F\x98\x80" "b", true},
        // A lone surrogate has no UTF-8: one "?".
        {std::wstring(L"x") + wchar_t{0xD800} + L"y", "x?y", false},
    };
    for (const Case& c : cases) {
        const host::NarrowName name = host::narrowName(c.wide);
        EXPECT_EQ(name.text, c.utf8);
        EXPECT_EQ(name.exact, c.exact) << c.utf8;
        // Back to UTF-16 only what names that one file.
        EXPECT_EQ(host::widePath(name.text), c.exact ? std::optional(c.wide) : std::nullopt) << c.utf8;
    }
    EXPECT_EQ(host::widePath("caf\xE9"), std::nullopt);  // not UTF-8
    EXPECT_EQ(host::widePath("\\\\?\\C:\\long\\way"), std::optional<std::wstring>(L"\\\\?\\C:\\long\\way"));
    EXPECT_EQ(host::widePath("C:\\any*.txt"), std::nullopt);
}

// Names the ANSI code page cannot hold are listed, descended and opened
// under their own names.
TEST(HostDirSearchWin32, NamesBeyondTheCodePageAreListedAndOpened)
{
    TempDir dir;
    const std::wstring folder = *host::widePath(dir.path());
    const HANDLE file = ::CreateFileW((folder + L"\\\u4E2D.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // Wine in the C locale keeps no such name on the Unix side.
    if (file == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system takes no such name here";
    DWORD written = 0;
    ::WriteFile(file, "zh", 2, &written, nullptr);
    ::CloseHandle(file);
    ASSERT_TRUE(::CreateDirectoryW((folder + L"\\\u0391\u03BB\u03C6\u03B1").c_str(), nullptr));
    writeFile(dir.at("plain.txt"), "plain");

    std::vector<std::pair<std::string, bool>> listed;
    host::DirEntry entry;
    const auto search = host::findFirst(dir.path() + "\\*.*", entry);
    ASSERT_TRUE(search);
    do {
        if (entry.name != "." && entry.name != "..") listed.emplace_back(entry.name, entry.isDirectory());
    } while (search->next(entry));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{{"plain.txt", false}, {"Αλφα", true}, {"中.txt", false}}));

    const std::string path = dir.path() + "\\中.txt";
    EXPECT_EQ(host::regularFileSize(path), std::optional<std::uint64_t>(2));
    char bytes[2] = {};
    EXPECT_EQ(host::openForReading(path)->read(bytes, 2), 2u);
    EXPECT_EQ(std::string(bytes, 2), "zh");
}

} // namespace
} // namespace dromlet
