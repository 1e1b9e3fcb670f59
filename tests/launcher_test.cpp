// Starting an outside program: the Windows command-line rules it is given
// its arguments by, and the POSIX start that looks it up on PATH.

#include "host/launcher.h"
#include "test_support.h"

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
    for (const std::string& argument : hard) text += " " + quoteArgument(argument);
    EXPECT_EQ(splitCommandLine(text), hard);
}

#ifndef _WIN32

// Starts a stand-in program from PATH that reports its folder and
// arguments through a FIFO, and gives back the report; reading the FIFO
// waits for it.
std::string reportOfProbe(test::TempDir& dir, const std::string& parameters, const std::string& folder)
{
    const std::string bin = dir.at("bin");
    const std::string fifo = dir.at("report");
    if (::mkdir(bin.c_str(), 0755) != 0 || ::mkfifo(fifo.c_str(), 0600) != 0) return "cannot set up the probe";
    test::writeFile(bin + "/probe.exe", "#!/bin/sh\n{ pwd; printf '[%s]\\n' \"$@\"; } > '" + fifo + "'\n");
    if (::chmod((bin + "/probe.exe").c_str(), 0755) != 0) return "cannot set up the probe";

    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    openProgram("probe.exe", parameters, folder);
    ::setenv("PATH", savedPath.c_str(), 1);

    ::alarm(60);  // a program that never starts must not hang the suite
    std::ifstream report(fifo);
    std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    ::alarm(0);
    return text;
}

TEST(OpenProgram, FindsTheProgramOnPathAndLeavesItRunningOnItsOwn)
{
    test::TempDir dir;
    const std::string text = reportOfProbe(dir, " \"new phone.fir\" new.fir", "");

    // Nothing is left for us to wait for: the program is nobody's child here.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(text, std::string(here) + "\n[new phone.fir]\n[new.fir]\n");
}

// The folder is written with the system's "\" separator.
TEST(OpenProgram, StartsTheProgramInTheFolderGiven)
{
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.at("out folder").c_str(), 0755), 0);
    std::string folder = dir.at("out folder") + "\\";
    for (char& c : folder)
        if (c == '/') c = '\\';
    char real[4096];
    ASSERT_NE(::realpath(dir.at("out folder").c_str(), real), nullptr);
    EXPECT_EQ(reportOfProbe(dir, " a.fir", folder), std::string(real) + "\n[a.fir]\n");
}

#endif

TEST(OpenProgram, PassesOverAMissingProgram)
{
    EXPECT_NO_THROW(openProgram("no-such-program-anywhere.exe", " a b"));
}

} // namespace
} // namespace dromlet::host
