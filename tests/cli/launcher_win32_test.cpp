// The Win32 launcher with a real program: the shell's "open" of fir.exe,
// found by name on PATH rather than beside the container, run in the folder
// it is given with the parameter text as its command line; a program found
// nowhere gives its reason.

#include "host/io_error.h"
#include "host/launcher.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

namespace dromlet {
namespace {

namespace fs = std::filesystem;

// Puts a folder in front of the process's PATH for one scope.
class PathInFront {
public:
    explicit PathInFront(const std::string& programFolder)
    {
        char path[32767];
        const DWORD length = ::GetEnvironmentVariableA("PATH", path, sizeof path);
        path_.assign(path, length < sizeof path ? length : 0);
        ::SetEnvironmentVariableA("PATH", (programFolder + ";" + path_).c_str());
    }
    ~PathInFront() { ::SetEnvironmentVariableA("PATH", path_.c_str()); }
    PathInFront(const PathInFront&) = delete;
    PathInFront& operator=(const PathInFront&) = delete;

private:
    std::string path_;
};

// The rename that makes a file appear holds it open for a moment longer,
// with delete access: only a reader that shares deleting gets in then.
std::string readSharingDelete(const std::string& path)
{
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "cannot open, error " + std::to_string(::GetLastError());
    char buffer[64];
    DWORD got = 0;
    const BOOL read = ::ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    ::CloseHandle(file);
    return read ? std::string(buffer, got) : "cannot read";
}

TEST(OpenProgramWin32, StartsTheProgramOnPathNotOneLyingInTheGivenFolder)
{
    test::TempDir dir;
    test::writeFile(dir.at("in put.fir"), test::ContainerBuilder().signature().member("done.txt", "abc").bytes());
    fs::create_directory(dir.at("out folder"));
    // A program of the same name beside the container, which would tell by
    // fd-args.txt beside itself that it ran.
    fs::copy_file(fs::absolute(fs::path(PLANTED_PROGRAM_PATH).make_preferred()), dir.at("fir.exe"));

    // fir.exe unpacks through a temporary file that is renamed once
    // complete, so "done.txt" appears whole: each rename below the folder is
    // a moment to look.
    const HANDLE change = ::FindFirstChangeNotificationA(dir.path().c_str(), TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(change, INVALID_HANDLE_VALUE);
    {
        // Made absolute first: under Wine the build tree's path names no drive.
        const fs::path fir = fs::absolute(fs::path(FIR_PATH).make_preferred());
        const PathInFront path(fir.parent_path().string());
        host::openProgram("fir.exe", "unpack \"in put.fir\" \"out folder\"", dir.path() + "\\");
    }
    while (!fs::exists(dir.at("out folder/done.txt")) && !fs::exists(dir.at("fd-args.txt"))) {
        ASSERT_EQ(::WaitForSingleObject(change, 60000), WAIT_OBJECT_0) << "no program wrote anything within a minute";
        ASSERT_TRUE(::FindNextChangeNotification(change));
    }
    ::FindCloseChangeNotification(change);
    EXPECT_FALSE(fs::exists(dir.at("fd-args.txt"))) << "the program beside the container ran";
    EXPECT_EQ(readSharingDelete(dir.at("out folder/done.txt")), "abc");
}

TEST(OpenProgramWin32, ProgramFoundNowhereIsFileNotFound)
{
    try {
        host::openProgram("no-such-program-anywhere.exe", " a b", "");
        ADD_FAILURE() << "started";
    } catch (const host::IoError& error) {
        EXPECT_EQ(error.code(), host::kErrFileNotFound);
    }
}

} // namespace
} // namespace dromlet
