// fir end to end: the real binary, its output streams and exit status.

#include "cli/text_format.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace dromlet {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Runs the real fir program through the system shell and checks its exit status, both output
// streams and the files it leaves. A test hands its arguments to Fir::fir, which quotes them,
// sends each stream to a file of its own, waits for the command and reads both files back into a
// FirRun. The helpers below differ by platform in quoting, exit status and line ends, so the tests
// themselves read the same everywhere. The TextFormat tests at the end call the formatting
// functions directly and start no process.
struct FirRun {
    int status = -1;
    std::string out;
    std::string err;
};

#ifdef _WIN32
// cmd.exe: each word in double quotes (no test path holds one).
std::string shellQuoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// cmd /c takes the outer pair of quotes off a line that starts with one.
std::string shellLine(const std::string& command)
{
    return "\"" + command + "\"";
}

// system() gives the program's exit code itself.
int exitStatus(int raw)
{
    return raw;
}

// Windows text streams end lines with CR LF; the expectations are written
// with LF alone, as on POSIX.
std::string withUnixLineEnds(std::string text)
{
    // After an erase, the search goes on at the LF that moved into the CR's place. A CR without LF
    // after it stays.
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
    return text;
}

// The binary as a path of the host's own, also under Wine, where the build
// tree's "/" paths name the current drive.
const std::string kFir = std::filesystem::path(FIR_PATH).make_preferred().string();
#else
std::string shellQuoted(const std::string& text)
{
    // Between single quotes sh takes every character literally, except that a single quote ends
    // them. Each one therefore closes the quotes, adds an escaped quote and opens them again: it's
    // becomes 'it'\''s'. An empty argument becomes '' and still counts as an argument.
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string shellLine(const std::string& command)
{
    return command;
}

int exitStatus(int raw)
{
    // system() gives a wait status here, which has to be unpacked to get the exit code. Anything
    // but a normal exit becomes -1, which no test expects.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string withUnixLineEnds(std::string text)
{
    return text;
}

const std::string kFir = FIR_PATH;
#endif

class Fir : public testing::Test {
protected:
    FirRun fir(const std::vector<std::string>& args)
    {
        std::string command = shellQuoted(kFir);
        for (const auto& arg : args) command += " " + shellQuoted(arg);
        command += " >" + shellQuoted(streams_.at("out")) + " 2>" + shellQuoted(streams_.at("err"));
        FirRun run;
        // system() returns only when the command has ended, so both stream files are complete when
        // read. The next run overwrites them, hence the copies in FirRun.
        run.status = exitStatus(std::system(shellLine(command).c_str()));
        run.out = withUnixLineEnds(readFile(streams_.at("out")));
        run.err = withUnixLineEnds(readFile(streams_.at("err")));
        return run;
    }

    // The folder of the worked example: three small members.
    std::string makeFirmwareFolder()
    {
        std::filesystem::create_directory(dir_.at("fw"));
        writeFile(dir_.at("fw/boot.img"), "abc");
        writeFile(dir_.at("fw/notes.txt"), "hello");
        writeFile(dir_.at("fw/setup.ini"), "a=1\r\n");
        return dir_.at("fw");
    }

    TempDir dir_;
    // Kept apart from dir_, so captured output never lands among the files under test.
    TempDir streams_;
};

TEST_F(Fir, PacksAndUnpacksAFolder)
{
    const std::string folder = makeFirmwareFolder();
    const FirRun packed = fir({"pack", folder, dir_.at("out.fir")});
    EXPECT_EQ(packed.status, 0);
    EXPECT_EQ(packed.out, "Файл собран\n");
    EXPECT_EQ(packed.err, "");
    // Fits four records of 152 bytes, the signature's among them, plus the data: 4 * 152 + 3 + 5 +
    // 5 = 621.
    EXPECT_EQ(readFile(dir_.at("out.fir")).size(), 621u);

    std::filesystem::create_directory(dir_.at("back"));
    const FirRun unpacked = fir({"-v", "unpack", dir_.at("out.fir"), dir_.at("back")});
    EXPECT_EQ(unpacked.status, 0);
    EXPECT_EQ(unpacked.out, "boot.img (3 bytes)\nnotes.txt (5 bytes)\nsetup.ini (5 bytes)\nРаспаковка закончена!\n");
    EXPECT_EQ(readFile(dir_.at("back/setup.ini")), "a=1\r\n");

    // The folder given with its trailing separator writes the same bytes.
    EXPECT_EQ(fir({"pack", folder + "/", dir_.at("again.fir")}).status, 0);
    // Equal bytes also mean that nothing varying between the two runs gets into the container.
    EXPECT_EQ(readFile(dir_.at("again.fir")), readFile(dir_.at("out.fir")));
}

TEST_F(Fir, ListsEveryRecordAsTextAndAsJson)
{
    fir({"pack", makeFirmwareFolder(), dir_.at("out.fir")});

    const FirRun text = fir({"list", dir_.at("out.fir")});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out,
              "         0  Header      FirFileSignature                  --\n"
              "         3  Bank        bootimg                           boot.img\n"
              "         5  Bank        notestxt                          notes.txt\n"
              "         5  Resource    setupini                          setup.ini\n");

    const FirRun json = fir({"list", "--json", dir_.at("out.fir")});
    EXPECT_EQ(json.status, 0);
    // Offset 307 is where the record of notes.txt starts: the signature's 152 bytes, then the 152
    // of boot.img's record and its 3 bytes of data.
    EXPECT_NE(json.out.find(R"({"offset": 307, "size": 5, "kind": "Bank", "ident": "notestxt", "fileName": "notes.txt"})"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_EQ(json.out.substr(json.out.size() - 2), "]\n");
}

TEST_F(Fir, FailuresGoToStandardErrorWithTheirExitStatus)
{
    writeFile(dir_.at("damaged.fir"), test::ContainerBuilder().signature().raw("cut").bytes());
    // An ident keeps the letters of the extension, as bootimg shows, so these two names collide
    // only because they are long: both are cut to the 80 letters.
    const std::string same = std::string(80, 's');
    std::filesystem::create_directory(dir_.at("same"));
    writeFile(dir_.at("same/" + same + ".one"), "1");
    writeFile(dir_.at("same/" + same + ".two"), "2");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"unpack", dir_.at("missing.fir"), dir_.path()}, 2, "fir: File not found.\n"},
        {{"unpack", dir_.at("damaged.fir"), dir_.path()}, 1, "fir: Файл поврежден!\n"},
        {{"list", dir_.at("damaged.fir")}, 1, "fir: Файл поврежден!\n"},
        {{"pack", dir_.at("missing"), dir_.at("new.fir")}, 2, "fir: Invalid filename.\n"},
        {{"pack", dir_.at("same"), dir_.at("new.fir")}, 1, "fir: Two files would be stored as: " + same + ".\n"},
    };
    for (const Case& c : cases) {
        const FirRun run = fir(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }
    // Neither failed pack may leave a target behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.at("new.fir")));
}

TEST_F(Fir, UsageErrorsExitWithTwo)
{
    // The first entry spells out its type because the loop deduces the element type from it; the
    // entries in bare braces have none to offer.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"pack", " ", dir_.at("x.fir")}, {"unpack", dir_.at("x.fir")},
          {"frobnicate"}, {"--bogus", "list", "x"}, {"--json", "pack", dir_.path(), dir_.at("x.fir")}}) {
        const FirRun run = fir(args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("fir --help"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.at("x.fir")));
    EXPECT_EQ(fir({"--help"}).status, 0);
}

TEST(TextFormat, ControlBytesAreEscapedForTheTerminal)
{
    // A backslash passes unescaped, and so do the bytes above 7F, which keeps UTF-8 letters
    // readable.
    EXPECT_EQ(cli::escapeControls("a\tb\x1b\x7f\\c\xc3\xa9"), "a\\x09b\\x1B\\x7F\\c\xc3\xa9");
}

TEST(TextFormat, JsonStringsAreAlwaysValid)
{
    // The input holds a backslash followed by the letter n, then a real newline: the first comes
    // out as \\n, the second as \n.
    EXPECT_EQ(cli::jsonString("q\"b\\n\n\x01"), R"("q\"b\\n\n\u0001")");
    EXPECT_EQ(cli::jsonString("\xd0\xa4"), "\"\xd0\xa4\"");   // valid UTF-8 passes
    EXPECT_EQ(cli::jsonString("\xd4\xe0"), R"("\u00d4\u00e0")");  // cp1251 bytes are not UTF-8
    // These three bytes would decode to U+D800, which UTF-8 does not allow, so each byte is
    // escaped by its own number.
    EXPECT_EQ(cli::jsonString("\xed\xa0\x80"), R"("\u00ed\u00a0\u0080")");  // no surrogates
}

} // namespace
} // namespace dromlet
