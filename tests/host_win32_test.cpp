// What the Win32 backend of the host layer adds to the shared contract: a
// file written by unpacking is always a file on disk, never a device, a
// stream of another file, or a hidden or system file replaced.

#include "host/file_system.h"
#include "host/io_error.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace dromlet {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Tries target names on createReplacement and checks both the outcome and what stays in a fresh
// temporary folder. The refusal tests go through a helper that turns a thrown IoError into its
// code and gives 0 when nothing is thrown, so an accepted name fails the comparison. That helper
// never commits. The acceptance test writes, commits and reads each file back instead. Tests of
// Windows-only rules skip themselves elsewhere.
int replacementErrorCode(const std::string& target)
{
    try {
        host::createReplacement(target);
    } catch (const host::IoError& error) {
        return error.code();
    }
    return 0;
}

TEST(HostReplacementWin32, NamesWindowsSendsToADeviceOrAStreamAreInvalid)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only: on POSIX these are ordinary file names";
#endif
    TempDir dir;
    std::filesystem::create_directory(dir.at("sub"));
    writeFile(dir.at("data.bin"), "kept");
    // The device may be the last step or a folder on the way, and its case, extension or trailing
    // blank makes no difference.
    for (const char* name : {"CON", "con", "NUL.txt", "Prn.log", "AUX", "aux.tar.gz", "COM1", "com9.bin", "LPT1",
                             "lpt5.txt", "CON .txt", "NUL ", "sub\\CON", "CON\\x", "data.bin:stream", "sub\\x:y"}) {
        EXPECT_EQ(replacementErrorCode(dir.path() + "\\" + name), host::kErrPathNotFound) << name;
    }
    // A refusal must leave no new entry, neither a target nor a temporary file.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"data.bin", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.at("sub")));
    EXPECT_EQ(readFile(dir.at("data.bin")), "kept");
}

TEST(HostReplacement, NamesCloseToDeviceNamesAreOrdinaryFiles)
{
    TempDir dir;
    const std::vector<std::string> names = {"AUX1", "COM10", "CONSOLE", "LPT", "nul_", "xcon.txt"};
    for (const auto& name : names) {
        // The "\" joins folder and name on POSIX too, so reading back through dir.at shows it was
        // taken as a separator.
        const auto replacement = host::createReplacement(dir.path() + "\\" + name);
        replacement->file().write(name.data(), name.size());
        replacement->commit();
        EXPECT_EQ(readFile(dir.at(name)), name);
    }
    // No temporary file is left behind.
    EXPECT_EQ(dir.names().size(), names.size());
}

TEST(HostReplacementWin32, HiddenOrSystemFileIsNotReplaced)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only: POSIX has no hidden or system attribute";
#else
    TempDir dir;
    for (const DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        // The attribute's value keeps the two names apart: marked2 for hidden, marked4 for system.
        const std::string path = dir.at("marked" + std::to_string(attribute));
        writeFile(path, "kept");
        ASSERT_TRUE(::SetFileAttributesA(path.c_str(), attribute));
        EXPECT_EQ(replacementErrorCode(path), host::kErrAccessDenied) << attribute;
        EXPECT_EQ(readFile(path), "kept");
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_EQ(dir.names().size(), 2u);
#endif
}

} // namespace
} // namespace dromlet
