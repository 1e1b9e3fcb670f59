// Starting an outside program: the Windows command-line rules it is given
// its arguments by, and the POSIX start that looks it up on PATH, runs it in
// its folder and reports a start that fails.

#include "host/command_line.h"
#include "host/io_error.h"
#include "host/launcher.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dromlet::host {
namespace {

using Args = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string text;
    Args arguments;
};

class SplitCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesTheArgumentsAWindowsProgramGets)
{
    EXPECT_EQ(splitCommandLine(GetParam().text), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLine,
    testing::Values(
        SplitCase{"LeadingBlank", " phone.fir phone.fir", {"phone.fir", "phone.fir"}},
        SplitCase{"BlanksAndTabsSeparate", "a \t b  c", {"a", "b", "c"}},
        SplitCase{"NothingButBlanks", "  \t ", {}},
        SplitCase{"QuotesGroup", " \"new phone.fir\" x", {"new phone.fir", "x"}},
        SplitCase{"QuotedPartInsideAWord", "a\"b c\"d", {"ab cd"}},
        SplitCase{"EmptyQuotes", "\"\" x", {"", "x"}},
        SplitCase{"BackslashesAreLiteral", "C:\\fw\\a.fir \\\\server\\x", {"C:\\fw\\a.fir", "\\\\server\\x"}},
        SplitCase{"EscapedQuote", "a\\\"b", {"a\"b"}},
        SplitCase{"PairedBackslashesBeforeAQuote", "\"a\\\\\" b", {"a\\", "b"}},
        SplitCase{"OddBackslashesBeforeAQuote", "a\\\\\\\"b", {"a\\\"b"}},
        SplitCase{"DoubledQuoteInsideQuotes", "\"a\"\"b\" c", {"a\"b", "c"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", "\"a b", {"a b"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(QuoteArgument, LeavesPlainArgumentsAlone)
{
    EXPECT_EQ(quoteArgument("phone.fir"), "phone.fir");
    EXPECT_EQ(quoteArgument("C:\\fw\\"), "C:\\fw\\");
}

// Whatever an argument holds, the text splits back into it whole.
TEST(QuoteArgument, SplitsBackWhole)
{
    const Args hard = {"new phone.fir", "", "tab\there", "say \"hi\"", "ends in \\", "\\\"", "a\\\\ b", "\""};
    std::string text;
    for (const std::string& argument : hard) {
        text += ' ';
        text += quoteArgument(argument);
    }
    EXPECT_EQ(splitCommandLine(text), hard);
}

#ifndef _WIN32

// Puts a folder of the test's in front of PATH for one scope.
class PathInFront {
public:
    explicit PathInFront(const std::string& folder)
    {
        const char* old = std::getenv("PATH");
        saved_ = old ? old : "";
        ::setenv("PATH", (folder + ":" + saved_).c_str(), 1);
    }
    ~PathInFront() { ::setenv("PATH", saved_.c_str(), 1); }
    PathInFront(const PathInFront&) = delete;
    PathInFront& operator=(const PathInFront&) = delete;

private:
    std::string saved_;
};

std::string currentFolder()
{
    char here[4096];
    return ::getcwd(here, sizeof here) ? here : "";
}

// A stand-in program on PATH that reports its folder and arguments through
// a FIFO; reading the FIFO waits for it, so the start cannot have waited.
TEST(OpenProgram, FindsTheProgramOnPathStartsItInTheFolderAndLeavesItRunningOnItsOwn)
{
    test::TempDir dir;
    const std::string bin = dir.at("bin");
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.at("out").c_str(), 0755), 0);
    const std::string fifo = dir.at("report");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::writeFile(bin + "/probe.exe", "#!/bin/sh\n{ pwd; printf '[%s]\\n' \"$@\"; } > '" + fifo + "'\n");
    ASSERT_EQ(::chmod((bin + "/probe.exe").c_str(), 0755), 0);

    // The folder with its separator at the end, as the FD tool's is; none:
    // the current one.
    const struct {
        std::string folder;
        std::string runsIn;
    } cases[] = {{dir.at("out") + "/", dir.at("out")}, {"", currentFolder()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        {
            const PathInFront path(bin);
            openProgram("probe.exe", " \"new phone.fir\" new.fir", c.folder);
        }
        // Nothing is left for us to wait for: the program is nobody's child here.
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);

        ::alarm(60);  // a program that never starts must not hang the suite
        std::ifstream report(fifo);
        const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
        ::alarm(0);
        EXPECT_EQ(text, c.runsIn + "\n[new phone.fir]\n[new.fir]\n");
    }
}

// A start that fails says why, as the error box shows it.
TEST(OpenProgram, FailedStartThrowsTheReason)
{
    test::TempDir dir;
    const std::string bin = dir.at("bin");
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    test::writeFile(bin + "/locked.exe", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((bin + "/locked.exe").c_str(), 0644), 0);
    // Marked as a program, but the system cannot run it: no "#!" line and no
    // known binary format.
    test::writeFile(bin + "/notaprogram.exe", "just text\n");
    ASSERT_EQ(::chmod((bin + "/notaprogram.exe").c_str(), 0755), 0);
    test::writeFile(bin + "/fine.exe", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((bin + "/fine.exe").c_str(), 0755), 0);

    const struct {
        const char* program;
        std::string folder;
        std::string reason;
    } cases[] = {
        {"no-such-program-anywhere.exe", "", "File not found"},
        {"locked.exe", "", "File access denied"},
        {"notaprogram.exe", "", "I/O error " + std::to_string(ENOEXEC)},
        {"fine.exe", dir.at("gone"), "File not found"},
        {"fine.exe", dir.at("gone/deeper/"), "Invalid filename"},
    };
    const PathInFront path(bin);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + (" in " + c.folder));
        try {
            openProgram(c.program, " a b", c.folder);
            ADD_FAILURE() << "started";
        } catch (const IoError& error) {
            EXPECT_STREQ(error.what(), c.reason.c_str());
        }
    }
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

#endif

} // namespace
} // namespace dromlet::host
