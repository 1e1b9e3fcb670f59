// fir end to end: the real binary, its output streams and exit status.

#include "cli/list_table.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/text_format.h"
#include "container/messages.h"
#include "host/io_error.h"
#include "container/result.h"
#include "host/name_codec.h"
#include "host/path_safety.h"
#include "tests/support/test_support.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#else
#include <windows.h>
#endif

namespace dromlet {
namespace {

// The separator fir joins a member's name to its folder with: the host's own.
#ifdef _WIN32
constexpr char kSeparator = '\\';

// A name in the ANSI code page as test::namesIn reads it back: UTF-8.
std::string asListed(const std::string& ansi)
{
    wchar_t wide[MAX_PATH];
    const int length = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide, MAX_PATH);
    char utf8[4 * MAX_PATH];
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8, sizeof utf8, nullptr, nullptr);
    return std::string(utf8, static_cast<std::size_t>(bytes));
}
#else
constexpr char kSeparator = '/';

// A name as test::namesIn reads it back: its bytes.
std::string asListed(const std::string& name)
{
    return name;
}
#endif

using test::readFile;
using test::TempDir;
using test::writeFile;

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
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string withUnixLineEnds(std::string text)
{
    return text;
}

const std::string kFir = FIR_PATH;
#endif

// What runs fir with exactly the locale settings `variables` ("LANG=C"),
// every other one of LANGUAGE, LC_ALL, LC_MESSAGES and LANG unset, and the
// arguments fir is given before a test's own.
#ifdef _WIN32
// The interface language is the user's (under Wine the whole session's,
// chosen by the locale Wine was started in), which a test cannot set for one
// run: fir is asked for the described texts, and a test's own --language
// comes after that. scripts/checks/20-windows runs fir.exe in other locales.
constexpr bool kLocaleOfItsOwn = false;

std::string localePrefix(const std::vector<std::string>&)
{
    return "";
}

// No language, whatever Wine's locale: the described texts and the others
// as the program holds them, as on a POSIX host with no language set.
const std::vector<std::string> kFirstArguments = {"--language=C"};
#else
constexpr bool kLocaleOfItsOwn = true;

std::string localePrefix(const std::vector<std::string>& variables)
{
    std::string prefix = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG ";
    for (const std::string& variable : variables) prefix += shellQuoted(variable) + " ";
    return prefix;
}

const std::vector<std::string> kFirstArguments;
#endif

// Where fir's standard output and standard error go; empty: a file of the
// test's, read back afterwards.
struct Redirection {
    std::string out;
    std::string err;
};

class Fir : public testing::Test {
protected:
    FirRun fir(const std::vector<std::string>& args, const Redirection& redirection = {})
    {
        std::string command = shellPrefix_ + localePrefix(locale_) + shellQuoted(kFir);
        std::vector<std::string> all = kFirstArguments;
        all.insert(all.end(), args.begin(), args.end());
        for (const auto& arg : all) {
            command += ' ';
            command += shellQuoted(arg);
        }
        const std::string out = redirection.out.empty() ? streams_.at("out") : redirection.out;
        const std::string err = redirection.err.empty() ? streams_.at("err") : redirection.err;
        writeFile(streams_.at("out"), "");
        writeFile(streams_.at("err"), "");
        command += " >" + shellQuoted(out) + " 2>" + shellQuoted(err);
        FirRun run;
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
    TempDir streams_;
    // The locale settings fir runs with ("LANG=en_US.UTF-8"): none unless a
    // test sets them, whatever the machine's own.
    std::vector<std::string> locale_;
    // Shell commands run before fir, in the same shell ("ulimit -f 20; ").
    std::string shellPrefix_;
};

TEST_F(Fir, PacksAndUnpacksAFolder)
{
    const std::string folder = makeFirmwareFolder();
    const FirRun packed = fir({"pack", folder, dir_.at("out.fir")});
    EXPECT_EQ(packed.status, 0);
    EXPECT_EQ(packed.out, "Файл собран\n");
    EXPECT_EQ(packed.err, "");
    EXPECT_EQ(readFile(dir_.at("out.fir")).size(), 621u);

    std::filesystem::create_directory(dir_.at("back"));
    const FirRun unpacked = fir({"-v", "unpack", dir_.at("out.fir"), dir_.at("back")});
    EXPECT_EQ(unpacked.status, 0);
    EXPECT_EQ(unpacked.out, "boot.img (3 bytes)\nnotes.txt (5 bytes)\nsetup.ini (5 bytes)\nРаспаковка закончена!\n");
    EXPECT_EQ(readFile(dir_.at("back/setup.ini")), "a=1\r\n");

    // The folder given with its trailing separator writes the same bytes.
    EXPECT_EQ(fir({"pack", folder + "/", dir_.at("again.fir")}).status, 0);
    EXPECT_EQ(readFile(dir_.at("again.fir")), readFile(dir_.at("out.fir")));

    writeFile(dir_.at("fw/one.txt"), "1");
    const FirRun single = fir({"-v", "pack", folder, dir_.at("one.fir")});
    EXPECT_NE(single.out.find("one.txt (1 byte)\n"), std::string::npos) << single.out;
}

// What becomes of files already in FOLDER: replaced (the described unpack),
// or kept as tar's three choices keep them, each named.
TEST_F(Fir, UnpackKeepsExistingFilesAsAsked)
{
    const std::string folder = makeFirmwareFolder();
    ASSERT_EQ(fir({"pack", folder, dir_.at("fw.fir")}).status, 0);
    const std::string out = dir_.at("out");
    const auto prepare = [&] {
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
        writeFile(out + "/boot.img", "older");
        writeFile(out + "/notes.txt", "edited");
        const auto made = std::filesystem::last_write_time(dir_.at("fw.fir"));
        std::filesystem::last_write_time(out + "/boot.img", made - std::chrono::minutes(1));
        std::filesystem::last_write_time(out + "/notes.txt", made + std::chrono::minutes(1));
    };
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string out;
        std::string err;
        std::string boot;
        std::string notes;
    };
    // As fir names them: with the host's separator.
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const std::string boot = out + sep + "boot.img";
    const std::string notes = out + sep + "notes.txt";
    const std::vector<Case> cases = {
        {{}, 0, "Распаковка закончена!\n", "", "abc", "hello"},
        {{"-k"}, 2, "", "fir: " + boot + ": exists, not replaced\nfir: " + notes + ": exists, not replaced\n",
         "older", "edited"},
        {{"--keep-old-files"}, 2, "", "fir: " + boot + ": exists, not replaced\nfir: " + notes + ": exists, not replaced\n",
         "older", "edited"},
        {{"--skip-old-files"}, 0, "Распаковка закончена!\n", "", "older", "edited"},
        {{"-v", "--skip-old-files"}, 0,
         boot + " (exists, left as it is)\n" + notes + " (exists, left as it is)\nsetup.ini (5 bytes)\nРаспаковка закончена!\n",
         "", "older", "edited"},
        {{"--keep-newer-files"}, 0, "Распаковка закончена!\n",
         "fir: " + notes + ": changed after the container was made, kept\n", "abc", "edited"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        prepare();
        std::vector<std::string> args = c.options;
        for (const char* word : {"unpack", "", ""}) args.emplace_back(word);
        args[args.size() - 2] = dir_.at("fw.fir");
        args[args.size() - 1] = out;
        const FirRun run = fir(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(readFile(boot), c.boot);
        EXPECT_EQ(readFile(notes), c.notes);
        // The other members are written whatever was kept.
        EXPECT_EQ(readFile(out + "/setup.ini"), "a=1\r\n");
    }
    const FirRun both = fir({"-k", "--keep-newer-files", "unpack", dir_.at("fw.fir"), out});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err.rfind("fir: choose one of --keep-old-files, --skip-old-files and --keep-newer-files\n", 0), 0u);
    EXPECT_EQ(fir({"-k", "list", dir_.at("fw.fir")}).status, 2);

    // Files that would stop the unpack are each named before anything is
    // written.
    prepare();
    test::makeReadOnly(boot);
    test::makeReadOnly(notes);
    std::filesystem::remove(out + "/setup.ini");
    const FirRun stopped = fir({"unpack", dir_.at("fw.fir"), out});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(stopped.err, "fir: " + boot + ": File access denied.\nfir: " + notes +
                               ": File access denied.\nfir: nothing unpacked: 2 files cannot be written\n");
    EXPECT_FALSE(std::filesystem::exists(out + "/setup.ini"));
}

// --no-sync writes what a pack and an unpack always write, only without
// waiting for the disk.
TEST_F(Fir, NoSyncPacksAndUnpacksTheSameBytes)
{
    const std::string folder = makeFirmwareFolder();
    ASSERT_EQ(fir({"pack", folder, dir_.at("out.fir")}).status, 0);
    const FirRun packed = fir({"--no-sync", "pack", folder, dir_.at("quick.fir")});
    EXPECT_EQ(packed.status, 0);
    EXPECT_EQ(packed.out, "Файл собран\n");
    EXPECT_EQ(readFile(dir_.at("quick.fir")), readFile(dir_.at("out.fir")));
    const FirRun unpacked = fir({"unpack", "--no-sync", dir_.at("quick.fir"), dir_.at("back")});
    EXPECT_EQ(unpacked.status, 0);
    EXPECT_EQ(readFile(dir_.at("back/notes.txt")), "hello");
    const FirRun refused = fir({"--no-sync", "list", dir_.at("quick.fir")});
    EXPECT_EQ(refused.status, 2);
}

#ifndef _WIN32
// Under a file size limit (ulimit -f) the refused write is an error naming
// the file, exit status 2, never the death of the process by SIGXFSZ; the
// earlier file stays whole.
TEST_F(Fir, FileSizeLimitIsAnErrorNamingTheFile)
{
    std::filesystem::create_directory(dir_.at("src"));
    writeFile(dir_.at("src/big.bin"), std::string(100000, 'b'));
    ASSERT_EQ(fir({"pack", dir_.at("src"), dir_.at("big.fir")}).status, 0);
    writeFile(dir_.at("out.fir"), "earlier");
    std::filesystem::create_directory(dir_.at("back"));
    writeFile(dir_.at("back/big.bin"), "earlier");

    shellPrefix_ = "ulimit -f 20; ";
    const FirRun packed = fir({"--language=en", "pack", dir_.at("src"), dir_.at("out.fir")});
    EXPECT_EQ(packed.status, 2);
    EXPECT_EQ(packed.err, "fir: " + dir_.at("out.fir") + ": File too large.\n");
    const FirRun unpacked = fir({"--language=en", "unpack", dir_.at("big.fir"), dir_.at("back")});
    EXPECT_EQ(unpacked.status, 2);
    EXPECT_EQ(unpacked.err, "fir: " + dir_.at("back/big.bin") + ": File too large.\n");
    shellPrefix_.clear();

    EXPECT_EQ(readFile(dir_.at("out.fir")), "earlier");
    EXPECT_EQ(readFile(dir_.at("back/big.bin")), "earlier");
    EXPECT_EQ(test::namesIn(dir_.at("back")), std::vector<std::string>{"big.bin"});
}
#endif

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
    EXPECT_NE(json.out.find(R"({"offset": 307, "size": 5, "kind": "Bank", "ident": "notestxt", "fileName": "notes.txt"})"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_EQ(json.out.substr(json.out.size() - 2), "]\n");
}

TEST_F(Fir, FailuresGoToStandardErrorWithTheirExitStatus)
{
    writeFile(dir_.at("damaged.fir"), test::ContainerBuilder().signature().raw("cut").bytes());
    std::filesystem::create_directory(dir_.at("long"));
    const std::string longName = std::string(80, 's') + ".one";
    writeFile(dir_.at("long/" + longName), "1");
    writeFile(dir_.at("fw.fir"), test::ContainerBuilder().signature().member("boot.img", "abc").bytes());
    writeFile(dir_.at("read-only.fir"), "");
    test::makeReadOnly(dir_.at("read-only.fir"));
    const std::string folder = makeFirmwareFolder();
    const std::string missingFolder = dir_.at("missing");
    // An input/output error names the file or folder it concerns, as given.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    std::vector<Case> cases = {
        {{"unpack", dir_.at("missing.fir"), dir_.path()}, 2, "fir: " + dir_.at("missing.fir") + ": File does not exist.\n"},
        {{"list", dir_.at("missing.fir")}, 2, "fir: " + dir_.at("missing.fir") + ": File does not exist.\n"},
        // Argument mistakes say what is wrong with the path they name: a
        // destination that is a file cannot be made a folder, and arguments
        // the other way round give a file as the folder or a folder as the
        // container.
        {{"unpack", dir_.at("fw.fir"), dir_.at("fw.fir")}, 2, "fir: " + dir_.at("fw.fir") + ": Not a folder.\n"},
        {{"pack", dir_.at("fw.fir"), dir_.at("new.fir")}, 2, "fir: " + dir_.at("fw.fir") + ": Not a folder.\n"},
        {{"pack", dir_.at("fw.fir"), folder}, 2, "fir: " + dir_.at("fw.fir") + ": Not a folder.\n"},
        {{"pack", folder, dir_.at("long")}, 2, "fir: " + dir_.at("long") + ": Is a folder, not a container.\n"},
        {{"unpack", folder, dir_.at("out")}, 2, "fir: " + folder + ": Is a folder, not a container.\n"},
        {{"list", folder}, 2, "fir: " + folder + ": Is a folder, not a container.\n"},
        {{"verify", folder}, 2, "fir: " + folder + ": Is a folder, not a container.\n"},
        {{"verify", dir_.at("fw.fir"), dir_.at("fw.fir")}, 2, "fir: " + dir_.at("fw.fir") + ": Not a folder.\n"},
        // A destination to be made where a file stands on its way.
        {{"unpack", dir_.at("fw.fir"), dir_.at("fw.fir/sub/out")}, 2, "fir: " + dir_.at("fw.fir") + ": Not a folder.\n"},
        {{"pack", folder, dir_.at("missing/out.fir")}, 2, "fir: " + missingFolder + ": Folder does not exist.\n"},
        {{"pack", folder, dir_.at("read-only.fir")}, 2, "fir: " + dir_.at("read-only.fir") + ": File access denied.\n"},
        // The engine's own messages name the container they are about.
        {{"unpack", dir_.at("damaged.fir"), dir_.path()}, 1, "fir: " + dir_.at("damaged.fir") + ": Файл поврежден!\n"},
        {{"list", dir_.at("damaged.fir")}, 1, "fir: " + dir_.at("damaged.fir") + ": Файл поврежден!\n"},
        {{"pack", missingFolder, dir_.at("new.fir")}, 2, "fir: " + missingFolder + ": Folder does not exist.\n"},
        // A pack's problems are about the tree: each names its path, not the
        // container, and a line tells how many there were.
        {{"pack", dir_.at("long"), dir_.at("new.fir")}, 1,
         "fir: Path too long to store (84 of 80 bytes): " + longName + "\nfir: Problems found: 1. Nothing was written.\n"},
    };
#ifndef _WIN32
    // What is no file at all is said as what it is.
    ASSERT_EQ(::mkfifo(dir_.at("pipe").c_str(), 0600), 0);
    cases.push_back({{"list", dir_.at("pipe")}, 2, "fir: " + dir_.at("pipe") + ": Is a FIFO, not a container.\n"});
    cases.push_back({{"unpack", "/dev/zero", dir_.at("out")}, 2, "fir: /dev/zero: Is a device file, not a container.\n"});
#endif
    for (const Case& c : cases) {
        const FirRun run = fir(c.args);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.at("new.fir")));
}

// Every file under `folder` with its bytes, by its path there with "/"
// between the steps; a folder by its path followed by "/".
std::map<std::string, std::string> treeIn(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = std::filesystem::relative(entry.path(), folder).generic_string();
        if (entry.is_directory())
            tree[path + "/"] = "";
        else
            tree[path] = readFile(entry.path().string());
    }
    return tree;
}

// A folder tree: nested folders, an empty file, a hidden folder, an empty
// folder, whose files come back where they were.
TEST_F(Fir, PacksListsVerifiesAndUnpacksAFolderTree)
{
    const std::map<std::string, std::string> files = {
        {".hidden/h.txt", "h"}, {"a.txt", "top"}, {"sub/c.ini", "c=1"}, {"sub/deeper/d.img", "ddd"}, {"sub/empty.dat", ""},
    };
    for (const auto& [path, bytes] : files) {
        std::filesystem::create_directories(std::filesystem::path(dir_.at("src/" + path)).parent_path());
        writeFile(dir_.at("src/" + path), bytes);
    }
    std::filesystem::create_directories(dir_.at("src/hollow"));
    std::map<std::string, std::string> expected = treeIn(dir_.at("src"));
    expected.erase("hollow/");

    // Depth first in listing order, each file under its path with "\".
    const FirRun packed = fir({"-v", "pack", dir_.at("src"), dir_.at("tree.fir")});
    EXPECT_EQ(packed.status, 0) << packed.err;
    const std::string emptyLine = "hollow (empty folder, left out)\n";
    std::string members = packed.out;
    ASSERT_NE(members.find(emptyLine), std::string::npos) << packed.out;
    members.erase(members.find(emptyLine), emptyLine.size());
    EXPECT_EQ(members, ".hidden\\h.txt (1 byte)\na.txt (3 bytes)\nsub\\c.ini (3 bytes)\n"
                       "sub\\deeper\\d.img (3 bytes)\nsub\\empty.dat (0 bytes)\nФайл собран\n");
    // Without -v, nothing of the empty folder.
    EXPECT_EQ(fir({"pack", dir_.at("src"), dir_.at("quiet.fir")}).out, "Файл собран\n");

    // The stored path, and Ident and Kind from the file's own name.
    const FirRun listed = fir({"list", dir_.at("tree.fir")});
    EXPECT_EQ(listed.status, 0);
    std::vector<std::string> names;
    for (std::size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos; at = end + 1)
        names.push_back(listed.out.substr(at + 58, end - at - 58));
    EXPECT_EQ(names, (std::vector<std::string>{"--", ".hidden\\h.txt", "a.txt", "sub\\c.ini", "sub\\deeper\\d.img",
                                               "sub\\empty.dat"}));
    EXPECT_NE(listed.out.find("         3  Bank        dimg                              sub\\deeper\\d.img\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(fir({"list", "--json", dir_.at("tree.fir")}).out.find(R"("fileName": "sub\\deeper\\d.img"})"),
              std::string::npos);

    const FirRun verified = fir({"verify", dir_.at("tree.fir")});
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_EQ(verified.out, "5 members, 10 bytes: would unpack\n");
    EXPECT_EQ(fir({"verify", dir_.at("tree.fir"), dir_.at("src")}).status, 0);

    // Into a destination that does not exist yet, two steps deep.
    const FirRun unpacked = fir({"unpack", dir_.at("tree.fir"), dir_.at("back/deep")});
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(treeIn(dir_.at("back/deep")), expected);

    // A member path with "/" or "\" between its steps.
    const FirRun picked = fir({"unpack", dir_.at("tree.fir"), dir_.at("picked"), "sub/deeper/d.img", "sub\\c.ini"});
    EXPECT_EQ(picked.status, 0) << picked.err;
    EXPECT_EQ(treeIn(dir_.at("picked")), (std::map<std::string, std::string>{
                                             {"sub/", ""}, {"sub/c.ini", "c=1"}, {"sub/deeper/", ""}, {"sub/deeper/d.img", "ddd"}}));
    const FirRun notThere = fir({"unpack", dir_.at("tree.fir"), dir_.at("none"), "sub/nope.txt", "deeper\\d.img"});
    EXPECT_EQ(notThere.status, 1);
    EXPECT_EQ(notThere.err, "fir: not in container: sub/nope.txt\nfir: not in container: deeper\\d.img\n");

    // Against the folder once it changed: the findings name paths.
    writeFile(dir_.at("src/sub/c.ini"), "c=2");
    writeFile(dir_.at("src/sub/new.img"), "new");
    const FirRun changed = fir({"verify", dir_.at("tree.fir"), dir_.at("src")});
    EXPECT_EQ(changed.status, 1);
    EXPECT_NE(changed.out.find("changed: sub\\c.ini\n"), std::string::npos) << changed.out;
    EXPECT_NE(changed.out.find("only in folder: sub\\new.img\n"), std::string::npos) << changed.out;
    const FirRun json = fir({"verify", "--json", dir_.at("tree.fir"), dir_.at("src")});
    EXPECT_NE(json.out.find(R"({"finding": "changed", "name": "sub\\c.ini")"), std::string::npos) << json.out;

#ifndef _WIN32
    // A link back up the tree stops the pack, as a problem of the tree, and
    // verify against the folder says so.
    std::filesystem::create_directory_symlink("..", dir_.at("src/sub/up"));
    const std::string loop = "Folder link leads back up the tree: sub\\up";
    const FirRun looped = fir({"pack", dir_.at("src"), dir_.at("loop.fir")});
    EXPECT_EQ(looped.status, 1);
    EXPECT_EQ(looped.err, "fir: " + loop + "\nfir: Problems found: 1. Nothing was written.\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.at("loop.fir")));
    const FirRun stops = fir({"verify", dir_.at("tree.fir"), dir_.at("src")});
    EXPECT_EQ(stops.status, 1);
    EXPECT_EQ(stops.err, "");
    EXPECT_NE(stops.out.find("pack stops: " + loop + "\n"), std::string::npos) << stops.out;
    EXPECT_NE(stops.out.find("would write other bytes"), std::string::npos) << stops.out;
#endif
}

// What stops fir before any work, naming the path: one that does not exist,
// and a file that does not begin with the signature record, however the
// rest of it reads. Nothing is written, no destination is made.
TEST_F(Fir, SaysWhatIsWrongWithAPathBeforeWritingAnything)
{
    const std::string folder = makeFirmwareFolder();
    fir({"pack", folder, dir_.at("fw.fir")});
    writeFile(dir_.at("passwd"), "root:x:0:0:root:/root:/bin/bash\n"
                                 "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                                 "bin:x:2:2:bin:/bin:/usr/sbin/nologin\n"
                                 "sys:x:3:3:sys:/dev:/usr/sbin/nologin\n"
                                 "sync:x:4:65534:sync:/bin:/bin/sync\n");
    writeFile(dir_.at("empty"), "");
    // Whole records, the first of them a member's.
    writeFile(dir_.at("unsigned.fir"), test::ContainerBuilder().member("a.txt", "a").signature().bytes());
    const std::string missing = dir_.at("missing");
    const std::string dest = dir_.at("dest");
    const auto notAContainer = [](const std::string& path) {
        return "fir: " + path + ": Not a container (it does not begin with the signature record)\n";
    };
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string out = {};  // --json: closed all the same
    };
    std::vector<Case> cases = {
        {{"list", dir_.at("missing.fir")}, 2, "fir: " + dir_.at("missing.fir") + ": File does not exist.\n"},
        {{"verify", dir_.at("missing.fir"), folder}, 2, "fir: " + dir_.at("missing.fir") + ": File does not exist.\n"},
        {{"unpack", dir_.at("missing.fir"), dest}, 2, "fir: " + dir_.at("missing.fir") + ": File does not exist.\n"},
        {{"verify", dir_.at("fw.fir"), missing}, 2, "fir: " + missing + ": Folder does not exist.\n"},
        {{"pack", missing, dir_.at("new.fir")}, 2, "fir: " + missing + ": Folder does not exist.\n"},
        {{"pack", folder, dir_.at("missing/deeper/new.fir")}, 2,
         "fir: " + dir_.at("missing/deeper") + ": Folder does not exist.\n"},
    };
    for (const char* file : {"passwd", "empty", "unsigned.fir"}) {
        const std::string path = dir_.at(file);
        cases.push_back({{"list", path}, 1, notAContainer(path)});
        cases.push_back({{"list", "--json", path}, 1, notAContainer(path), "[]\n"});
        cases.push_back({{"verify", "--json", path}, 1, notAContainer(path), "{\"findings\": []}\n"});
        cases.push_back({{"verify", path}, 1, notAContainer(path)});
        cases.push_back({{"verify", path, folder}, 1, notAContainer(path)});
        cases.push_back({{"-v", "unpack", path, dest}, 1, notAContainer(path)});
        cases.push_back({{"unpack", path, dir_.path(), "a.txt"}, 1, notAContainer(path)});
    }
    const std::vector<std::string> before = test::namesIn(dir_.path());
    for (const Case& c : cases) {
        const FirRun run = fir(c.args);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
        EXPECT_EQ(run.out, c.out) << testing::PrintToString(c.args);
    }
    EXPECT_EQ(test::namesIn(dir_.path()), before);
}

#ifndef _WIN32
// fir's arguments are host paths: a "\\" in them is part of a name, while a
// file name holding one cannot be stored and reads nothing outside its folder.
TEST_F(Fir, BackslashesAreNamesInArgumentsAndRefusedInMembers)
{
    std::filesystem::create_directories(dir_.at("odd\\name"));
    std::filesystem::create_directories(dir_.at("odd/name"));
    writeFile(dir_.at("odd\\name/in.txt"), "backslash folder");
    writeFile(dir_.at("odd/name/in.txt"), "nested folder");
    const FirRun packed = fir({"pack", dir_.at("odd\\name"), dir_.at("c\\1.fir")});
    EXPECT_EQ(packed.status, 0) << packed.err;
    const std::string container = readFile(dir_.at("c\\1.fir"));
    EXPECT_NE(container.find("backslash folder"), std::string::npos);

    std::filesystem::create_directories(dir_.at("out\\x"));
    EXPECT_EQ(fir({"unpack", dir_.at("c\\1.fir"), dir_.at("out\\x")}).status, 0);
    EXPECT_EQ(readFile(dir_.at("out\\x/in.txt")), "backslash folder");
    // Errors show the path as given, with its own separators.
    const FirRun missing = fir({"pack", dir_.at("no\\such"), dir_.at("c\\2.fir")});
    EXPECT_EQ(missing.err, "fir: " + dir_.at("no\\such") + ": Folder does not exist.\n");

    std::filesystem::create_directories(dir_.at("src"));
    writeFile(dir_.at("secret.txt"), "outside the folder");
    writeFile(dir_.at("src/a.txt"), "a");
    writeFile(dir_.at("src/..\\secret.txt"), "inside");
    const FirRun refused = fir({"pack", dir_.at("src"), dir_.at("s.fir")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "fir: Name holding \"\\\", which every reader splits at: ..\\secret.txt\n"
                           "fir: Problems found: 1. Nothing was written.\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.at("s.fir")));
}
#endif

// The container's own row is passed over, not another name of its file.
TEST_F(Fir, HardLinkOfTheContainerIsPacked)
{
    std::filesystem::create_directories(dir_.at("src"));
    writeFile(dir_.at("src/a.bin"), "member bytes");
    std::filesystem::create_hard_link(dir_.at("src/a.bin"), dir_.at("out.fir"));
    const FirRun packed = fir({"-v", "pack", dir_.at("src"), dir_.at("out.fir")});
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_NE(packed.out.find("a.bin (12 bytes)"), std::string::npos) << packed.out;
    EXPECT_EQ(readFile(dir_.at("out.fir")).size(), 2 * 152 + 12u);
    EXPECT_EQ(readFile(dir_.at("src/a.bin")), "member bytes");
}

TEST_F(Fir, UsageErrorsExitWithTwo)
{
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

// An option given to a command it does nothing for is refused, named as it
// was written; where it does something it is taken before or after the
// command alike.
TEST_F(Fir, AnOptionGivenWhereItDoesNothingIsAUsageError)
{
    fir({"pack", makeFirmwareFolder(), dir_.at("fw.fir")});
    std::filesystem::create_directory(dir_.at("out"));
    const std::string tryHelp = "Try 'fir --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"-v", "list", dir_.at("fw.fir")}, "fir: -v goes with pack and unpack only\n" + tryHelp},
        {{"verify", dir_.at("fw.fir"), "--verbose"}, "fir: --verbose goes with pack and unpack only\n" + tryHelp},
        {{"unpack", "--json", dir_.at("fw.fir"), dir_.at("out")}, "fir: --json goes with list and verify only\n" + tryHelp},
    };
    for (const Case& c : cases) {
        const FirRun run = fir(c.args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
        EXPECT_EQ(run.out, "") << testing::PrintToString(c.args);
    }
    EXPECT_TRUE(test::namesIn(dir_.at("out")).empty());

    const FirRun json = fir({"list", dir_.at("fw.fir"), "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.front(), '[');
    const FirRun verbose = fir({"unpack", dir_.at("fw.fir"), dir_.at("out"), "-v"});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.out.find("boot.img (3 bytes)\n"), std::string::npos) << verbose.out;
}

// fir's exact outputs, each kept in a file of tests/cli/golden so that a
// change of wording shows as a change of that file. With
// DROMLET_UPDATE_GOLDEN set, the files are written from what fir prints.
void expectGolden(const std::string& file, const std::string& output)
{
    const std::string path = std::string(GOLDEN_DIR) + "/" + file;
    if (std::getenv("DROMLET_UPDATE_GOLDEN") != nullptr) {
        writeFile(path, output);
        return;
    }
    EXPECT_EQ(output, readFile(path)) << "differs from " << path;
}

TEST_F(Fir, PrintsItsHelpListAndVerifyReportsExactly)
{
    const FirRun help = fir({"--help"});
    EXPECT_EQ(help.status, 0);
    expectGolden("help.txt", help.out);

    fir({"pack", makeFirmwareFolder(), dir_.at("fw.fir")});
    const FirRun list = fir({"list", "--json", dir_.at("fw.fir")});
    EXPECT_EQ(list.status, 0);
    expectGolden("list.json", list.out);

    // A finding of every kind a container alone can show, the damage last.
    const std::string container = test::ContainerBuilder()
                                      .signature()
                                      .member("boot.img", "abc")
                                      .member("..\\up.txt", "u")
                                      .member("NUL.txt", "n")
                                      // A folder where a file was written.
                                      .member("boot.img\\fw", "fw")
                                      // The same name again: the same words on every host.
                                      .member("boot.img", "again")
                                      .member("notes.txt", "cut short")
                                      .bytes();
    writeFile(dir_.at("c.fir"), container.substr(0, container.size() - 4));
    const FirRun text = fir({"verify", dir_.at("c.fir")});
    EXPECT_EQ(text.status, 1);
    expectGolden("verify.txt", text.out);
    const FirRun json = fir({"verify", "--json", dir_.at("c.fir")});
    EXPECT_EQ(json.status, 1);
    expectGolden("verify.json", json.out);
}

// Whether `text` holds a Cyrillic letter (U+0400 to U+04FF in UTF-8).
bool hasCyrillic(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xD0 && byte <= 0xD3;
    });
}

// fir in the language the locale asks for, or --language: the described
// texts on a Russian desktop and with none set, English on every other, and
// what scripts read the same in every language.
TEST_F(Fir, ShowsItsTextsInTheLanguageOfTheLocale)
{
    // No language: the described texts, the others as the program holds
    // them (English); Russian: the described texts as they stand, the others
    // in Russian; English: everything in English.
    enum class Shown { NoLanguage, Russian, English };
    struct Setting {
        const char* name;
        std::vector<std::string> locale;
        std::vector<std::string> options;
        Shown shown;
        bool english = shown == Shown::English;
    };
    const Setting settings[] = {
        {"Unset", {}, {}, Shown::NoLanguage},
        {"C", {"LANG=C"}, {}, Shown::NoLanguage},
        {"Russian", {"LANG=ru_RU.UTF-8"}, {}, Shown::Russian},
        {"English", {"LANG=en_US.UTF-8"}, {}, Shown::English},
        {"German", {"LANGUAGE=de", "LANG=de_DE.UTF-8"}, {}, Shown::English},
        {"RussianFirstInLanguage", {"LANGUAGE=ru:en", "LANG=en_US.UTF-8"}, {}, Shown::Russian},
        {"LanguageIgnoredInC", {"LANGUAGE=en", "LC_ALL=C"}, {}, Shown::NoLanguage},
        {"EnglishAskedOnARussianDesktop", {"LANG=ru_RU.UTF-8"}, {"--language=en"}, Shown::English},
        {"EnglishAskedWithNoneSet", {}, {"--language=en"}, Shown::English},
        {"RussianAskedOnAnEnglishDesktop", {"LC_ALL=en_US.UTF-8"}, {"--language=ru"}, Shown::Russian},
        {"NoLanguageAskedOnARussianDesktop", {"LANG=ru_RU.UTF-8"}, {"--language=C"}, Shown::NoLanguage},
    };
    const std::string folder = makeFirmwareFolder();
    const std::string damaged =
        test::ContainerBuilder().signature().member("boot.img", "abc").raw("cut").bytes();
    writeFile(dir_.at("damaged.fir"), damaged);
    fir({"pack", folder, dir_.at("fw.fir")});

    // What scripts read, as the first setting gives it.
    std::map<std::string, std::string> scriptOutput;
    for (const Setting& setting : settings) {
        if (!kLocaleOfItsOwn && !setting.locale.empty()) continue;
        locale_ = setting.locale;
        const auto run = [&](std::vector<std::string> args) {
            args.insert(args.begin(), setting.options.begin(), setting.options.end());
            return fir(args);
        };
        const auto described = [&](const char* english, const char* russian) {
            return std::string(setting.english ? english : russian);
        };
        const bool russian = setting.shown == Shown::Russian;
        const auto other = [&](const char* english, const char* inRussian) {
            return std::string(russian ? inRussian : english);
        };
        std::vector<FirRun> shown;
        const FirRun packed = run({"pack", folder, dir_.at("out.fir")});
        EXPECT_EQ(packed.out, described("Container packed.\n", "Файл собран\n")) << setting.name;
        const FirRun unpacked = run({"unpack", dir_.at("fw.fir"), dir_.at("back")});
        EXPECT_EQ(unpacked.out, described("Unpacking finished!\n", "Распаковка закончена!\n")) << setting.name;
        const FirRun failed = run({"unpack", dir_.at("damaged.fir"), dir_.at("back")});
        EXPECT_EQ(failed.status, 1) << setting.name;
        EXPECT_EQ(failed.err, "fir: " + dir_.at("damaged.fir") + ": " +
                                  described("Container is damaged!\n", "Файл поврежден!\n"))
            << setting.name;
        const FirRun findings = run({"verify", dir_.at("damaged.fir")});
        EXPECT_EQ(findings.status, 1) << setting.name;
        EXPECT_EQ(findings.out, other("damaged at byte 307: ", "повреждён с байта 307: ") +
                                    described("Container is damaged!\n", "Файл поврежден!\n") +
                                    other("1 member, 3 bytes; 1 finding: would not unpack\n",
                                          "элементов: 1, 3 байт; находок: 1: не распаковался бы\n"))
            << setting.name;
        const FirRun usage = run({"pack", folder});
        EXPECT_EQ(usage.status, 2) << setting.name;
        EXPECT_EQ(usage.err, other("fir: wrong number of arguments\nTry 'fir --help' for more information.\n",
                                   "fir: неверное число аргументов\nПодробнее: 'fir --help'.\n"))
            << setting.name;
        const FirRun help = run({"--help"});
        EXPECT_NE(help.out.find(other("--language=CODE     show every text in language CODE (ru, en)\n",
                                      "--language=CODE     показывать все тексты на языке CODE (ru, en)\n")),
                  std::string::npos)
            << setting.name;
        for (const FirRun& output : {packed, unpacked, failed, findings, usage, help}) {
            if (!setting.english) continue;
            EXPECT_FALSE(hasCyrillic(output.out)) << setting.name << ": " << output.out;
            EXPECT_FALSE(hasCyrillic(output.err)) << setting.name << ": " << output.err;
        }

        // Exit statuses, JSON and the piped listing never change: a script
        // reads the same whatever the language.
        const std::map<std::string, FirRun> forScripts = {
            {"list", run({"list", dir_.at("fw.fir")})},
            {"list --json", run({"list", "--json", dir_.at("fw.fir")})},
            {"list --json damaged", run({"list", "--json", dir_.at("damaged.fir")})},
            {"verify --json damaged", run({"verify", "--json", dir_.at("damaged.fir")})},
        };
        for (const auto& [what, output] : forScripts) {
            const std::string seen = std::to_string(output.status) + "\n" + output.out;
            const auto [first, inserted] = scriptOutput.emplace(what, seen);
            EXPECT_EQ(seen, first->second) << setting.name << ": " << what;
        }
    }
    // The message of a finding is the described text there.
    EXPECT_NE(scriptOutput.at("verify --json damaged").find(R"("message": "Файл поврежден!")"), std::string::npos)
        << scriptOutput.at("verify --json damaged");
}

// --language and --code-page are checked before any work, and a language
// there are no texts for is refused in the desktop's language, before the
// help it comes with.
TEST_F(Fir, RefusesALanguageOrCodePageItCannotTake)
{
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--language=de", "list", "x.fir"}, "fir: unknown language 'de' (there are: ru, en)\n"},
        {{"--help", "--language=de_DE.UTF-8"}, "fir: unknown language 'de_DE.UTF-8' (there are: ru, en)\n"},
        {{"--language=", "--version"}, "fir: option '--language' needs a value\n"},
        {{"list", "x.fir", "--language"}, "fir: option '--language' needs a value\n"},
        {{"list", "--language", "", "x.fir"}, "fir: option '--language' needs a value\n"},
        // The next argument is the value, whatever it looks like: not a
        // request for help.
        {{"--language", "--help"}, "fir: unknown language '--help' (there are: ru, en)\n"},
        {{"--code-page=cp1251", "list", "x.fir"}, "fir: invalid code page 'cp1251' (a number from 1 to 65535)\n"},
        {{"--code-page=", "list", "x.fir"}, "fir: option '--code-page' needs a value\n"},
        {{"--code-page=0", "list", "x.fir"}, "fir: invalid code page '0' (a number from 1 to 65535)\n"},
        {{"--code-page", "65536", "list", "x.fir"}, "fir: invalid code page '65536' (a number from 1 to 65535)\n"},
        {{"--code-page", "-1251", "list", "x.fir"}, "fir: invalid code page '-1251' (a number from 1 to 65535)\n"},
        {{"--code-page", "1", "list", "x.fir"}, "fir: code page 1 cannot be used here\n"},
    };
    for (const Case& c : cases) {
        const FirRun run = fir(c.args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.err + "Try 'fir --help' for more information.\n") << testing::PrintToString(c.args);
        EXPECT_EQ(run.out, "") << testing::PrintToString(c.args);
    }
    // After "--" it is an operand like any other.
    EXPECT_EQ(fir({"list", "--", "--language=de"}).err, "fir: --language=de: File does not exist.\n");
    // The last one given counts; each is taken before or after the command.
    writeFile(dir_.at("empty.fir"), test::ContainerBuilder().signature().bytes());
    EXPECT_EQ(fir({"--language=ru", "unpack", "--language=en", dir_.at("empty.fir"), dir_.at("out")}).out,
              "Unpacking finished!\n");
    EXPECT_EQ(fir({"--code-page=1252", "unpack", dir_.at("empty.fir"), dir_.at("out"), "--code-page=1251"}).status, 0);
    // A value after a space, and a code in any letter case or a locale name.
    for (const std::vector<std::string>& language :
         {std::vector<std::string>{"--language", "en"}, {"--language=EN"}, {"--language", "en_US"},
          {"--language=en_GB.UTF-8"}}) {
        std::vector<std::string> args = {"--language=ru", "unpack"};
        args.insert(args.end(), language.begin(), language.end());
        args.insert(args.end(), {dir_.at("empty.fir"), dir_.at("out")});
        EXPECT_EQ(fir(args).out, "Unpacking finished!\n") << testing::PrintToString(args);
    }
    EXPECT_EQ(fir({"--language=en", "unpack", "--language", "ru_RU.UTF-8", dir_.at("empty.fir"), dir_.at("out")}).out,
              "Распаковка закончена!\n");
    EXPECT_EQ(fir({"unpack", "--code-page", "1251", dir_.at("empty.fir"), dir_.at("out")}).status, 0);
}

TEST_F(Fir, VerifyTellsWhetherAContainerWouldUnpack)
{
    fir({"pack", makeFirmwareFolder(), dir_.at("fw.fir")});
    const std::string whole = readFile(dir_.at("fw.fir"));
    // Records at 0 (signature), 152 (boot.img), 307 (notes.txt), 464 (setup.ini).
    const std::string unsafe = test::ContainerBuilder()
                                   .signature()
                                   .member("..\\up.txt", "u")
                                   .member("NUL.txt", "n")
                                   .member("C:x.txt", "c")
                                   .member("a.txt:s", "s")
                                   .member("", "e")
                                   .member("ok.txt", "ok")
                                   // An empty member makes a file too.
                                   .member("..\\empty.txt", "")
                                   .bytes();
    struct Case {
        const char* what;
        std::string bytes;
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"intact", whole, 0, "3 members, 13 bytes: would unpack\n"},
        {"cut in a record", whole.substr(0, 400), 1,
         "damaged at byte 307: Файл поврежден!\n1 member, 3 bytes; 1 finding: would not unpack\n"},
        {"cut in data", whole.substr(0, 305), 1,
         "damaged at byte 152 (boot.img): Error reading data from file!\n0 members, 0 bytes; 1 finding: would not unpack\n"},
        {"a negative size", test::ContainerBuilder().signature().record(-1, "neg").raw("x").bytes(), 1,
         "damaged at byte 152: Файл поврежден!\n0 members, 0 bytes; 1 finding: would not unpack\n"},
        {"signature alone", whole.substr(0, 152), 0, "0 members, 0 bytes: would unpack\n"},
        {"unsafe names", unsafe, 1,
         "refused name at byte 152: ..\\up.txt: a \"..\" step leads out of the folder\n"
         "refused name on Windows at byte 305: NUL.txt: names a device\n"
         "refused name on Windows at byte 458: C:x.txt: a drive prefix leads out of the folder\n"
         "refused name on Windows at byte 611: a.txt:s: a \":\" names a data stream of another file\n"
         "refused name at byte 764: : no name at all\n"
         "refused name at byte 1071: ..\\empty.txt: a \"..\" step leads out of the folder\n"
         "7 members, 7 bytes; 6 findings: would not unpack\n"},
    };
    for (const Case& c : cases) {
        writeFile(dir_.at("c.fir"), c.bytes);
        const FirRun run = fir({"verify", dir_.at("c.fir")});
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
    }
    EXPECT_EQ(test::namesIn(dir_.path()), (std::vector<std::string>{"c.fir", "fw", "fw.fir"}));

    writeFile(dir_.at("c.fir"), unsafe);
    const FirRun json = fir({"verify", "--json", dir_.at("c.fir")});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find(R"({"finding": "refusedName", "name": "NUL.txt", "offset": 305, "reason": "deviceName", "windowsOnly": true})"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"("summary": {"members": 7, "bytes": 7, "findings": 6, "wouldUnpack": false}})"),
              std::string::npos)
        << json.out;

    writeFile(dir_.at("c.fir"), whole.substr(0, 305));
    const FirRun cut = fir({"verify", "--json", dir_.at("c.fir")});
    EXPECT_EQ(cut.out, "{\"findings\": [\n"
                       "  {\"finding\": \"damaged\", \"name\": \"boot.img\", \"offset\": 152, \"message\": \"Error reading data from file!\"}\n"
                       "],\n"
                       " \"summary\": {\"members\": 0, \"bytes\": 0, \"findings\": 1, \"wouldUnpack\": false}}\n");

    const FirRun missing = fir({"verify", dir_.at("missing.fir")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "fir: " + dir_.at("missing.fir") + ": File does not exist.\n");
}

// verify answers as an unpack into an empty folder ends: exit 0 exactly when
// every member is written as a file of its own. A name only Windows refuses
// makes verify say no on every host, while the unpack here writes it.
TEST_F(Fir, VerifyAnswersAsAnUnpackIntoAnEmptyFolderEnds)
{
#ifdef _WIN32
    const bool windows = true;
#else
    const bool windows = false;
#endif
    struct Case {
        std::vector<std::string> names;
        std::string finding;  // verify's first line
        int unpackHere;       // fir unpack's status elsewhere than on Windows
        int unpackOnWindows;
        // verify's first line on Windows, where it differs: the system's own
        // comparison of names beyond ASCII.
        std::optional<std::string> findingOnWindows = {};
    };
    const std::vector<Case> cases = {
        {{"a.txt", "b.txt"}, "", 0, 0},
        {{"\\a.txt"}, "", 0, 0},
        // Missing folders are made; a folder cannot be made where a file
        // was written, nor a file where a folder was made.
        {{"sub\\y", "sub/z"}, "", 0, 0},
        {{"x", "x/y"}, "file and folder at once: x/y (records at bytes 152 and 305)", 2, 2},
        {{"x\\y", "x"}, "file and folder at once: x (records at bytes 152 and 305)", 2, 2},
        {{"X", "x\\y"}, "file and folder at once: x\\y (records at bytes 152 and 305)", 0, 2},
        {{"."}, "refused name at byte 152: .: a \".\" step names no file or folder of its own", 2, 2},
        {{"a/./b"}, "refused name at byte 152: a/./b: a \".\" step names no file or folder of its own", 2, 2},
        {{"a<b"}, "refused name on Windows at byte 152: a<b: holds a character Windows refuses in a name", 0, 2},
        {{"tab\tx"}, "refused name on Windows at byte 152: tab\\x09x: holds a character Windows refuses in a name", 0,
         2},
        {{"..."}, "refused name on Windows at byte 152: ...: a step of dots and blanks only leaves no name", 0, 2},
        {{"conin$.log"}, "refused name on Windows at byte 152: conin$.log: names a device", 0, 2},
        {{"LPT0"}, "refused name on Windows at byte 152: LPT0: names a device", 0, 2},
        {{"Com¹ .txt"}, "refused name on Windows at byte 152: Com¹ .txt: names a device", 0, 2},
        {{"a.txt", "a.txt"}, "written twice: a.txt (records at bytes 152 and 305)", 1, 1},
        // Both names where they differ, the earlier first; said to be
        // Windows' own where this host keeps them apart.
        {{"a.txt", "A.TXT."}, "written twice on Windows: a.txt and A.TXT. (records at bytes 152 and 305)", 0, 1,
         "written twice: a.txt and A.TXT. (records at bytes 152 and 305)"},
        // One letter in either case for Windows, two names elsewhere.
        {{"café.txt", "CAFÉ.TXT"}, "written twice on Windows: café.txt and CAFÉ.TXT (records at bytes 152 and 305)", 0,
         1, "written twice: café.txt and CAFÉ.TXT (records at bytes 152 and 305)"},
    };
    for (const Case& c : cases) {
        const std::string what = testing::PrintToString(c.names);
        test::ContainerBuilder container;
        container.signature();
        for (const std::string& name : c.names) container.member(name, "d");
        writeFile(dir_.at("c.fir"), container.bytes());

        const std::string finding = windows && c.findingOnWindows ? *c.findingOnWindows : c.finding;
        const FirRun verify = fir({"verify", dir_.at("c.fir")});
        EXPECT_EQ(verify.status, finding.empty() ? 0 : 1) << what;
        const std::string firstLine = verify.out.substr(0, verify.out.find('\n'));
        if (finding.empty())
            EXPECT_TRUE(firstLine.ends_with(": would unpack")) << what << verify.out;
        else
            EXPECT_EQ(firstLine, finding) << what;

        std::filesystem::remove_all(dir_.at("out"));
        std::filesystem::create_directory(dir_.at("out"));
        const FirRun unpack = fir({"unpack", dir_.at("c.fir"), dir_.at("out")});
        EXPECT_EQ(unpack.status, windows ? c.unpackOnWindows : c.unpackHere) << what << unpack.err;
        if (verify.status == 0) {
            // Every member came back as a file of its own, in its folder.
            const auto tree = treeIn(dir_.at("out"));
            EXPECT_EQ(std::count_if(tree.begin(), tree.end(), [](const auto& entry) { return !entry.first.ends_with('/'); }),
                      static_cast<std::ptrdiff_t>(c.names.size()))
                << what;
        }
        if (unpack.status == 1) {
            // Windows shows the code page's letters; elsewhere a byte that
            // is not UTF-8 is escaped.
            const std::string shown = windows ? c.names.back() : cli::escapeControls(c.names.back());
            EXPECT_EQ(unpack.err, "fir: written twice, the later kept: " + shown + "\n") << what;
        }
    }

    writeFile(dir_.at("c.fir"), test::ContainerBuilder().signature().member("a", "1").member("a", "2").member("a", "3").bytes());
    const FirRun json = fir({"verify", "--json", dir_.at("c.fir")});
    EXPECT_EQ(json.out, "{\"findings\": [\n"
                        "  {\"finding\": \"writtenTwice\", \"name\": \"a\", \"earlierOffset\": 152, \"offset\": 305, "
                        "\"windowsOnly\": false},\n"
                        "  {\"finding\": \"writtenTwice\", \"name\": \"a\", \"earlierOffset\": 305, \"offset\": 458, "
                        "\"windowsOnly\": false}\n"
                        "],\n"
                        " \"summary\": {\"members\": 3, \"bytes\": 3, \"findings\": 2, \"wouldUnpack\": false}}\n");

    // A member both refused and written twice gets both findings: a name
    // only Windows refuses is written here all the same.
    writeFile(dir_.at("c.fir"), test::ContainerBuilder().signature().member("NUL.txt", "1").member("nul.TXT", "2").bytes());
    const FirRun both = fir({"verify", dir_.at("c.fir")});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, "refused name on Windows at byte 152: NUL.txt: names a device\n"
                        "refused name on Windows at byte 305: nul.TXT: names a device\n" +
                            (windows ? std::string() : "written twice on Windows: NUL.txt and nul.TXT (records at bytes 152 and 305)\n") +
                            "2 members, 2 bytes; " + (windows ? "2" : "3") + " findings: would not unpack\n");
    const FirRun bothJson = fir({"verify", "--json", dir_.at("c.fir")});
    if (!windows) {
        EXPECT_NE(bothJson.out.find("{\"finding\": \"writtenTwice\", \"name\": \"nul.TXT\", \"earlierName\": \"NUL.txt\", "
                                    "\"earlierOffset\": 152, \"offset\": 305, \"windowsOnly\": true}"),
                  std::string::npos)
            << bothJson.out;
    }
}

TEST_F(Fir, VerifyAgainstAFolderTellsWhetherAPackWouldWriteTheSameBytes)
{
    const std::string folder = makeFirmwareFolder();
    // A member whose name holds no dot, and one whose Kind is carried over
    // from the member before it.
    writeFile(dir_.at("fw/README"), "read me");
    writeFile(dir_.at("fw/tool.exe"), std::string(3 << 20, 'x'));
    writeFile(dir_.at("fw/zz.dat"), "z");
    fir({"pack", folder, dir_.at("fw.fir")});
    const std::string whole = readFile(dir_.at("fw.fir"));
    // The offset of the record of each stored name.
    std::map<std::string, std::size_t> records;
    for (std::size_t at = 0; at < whole.size();) {
        records[whole.substr(at + 72, whole.find('\0', at + 72) - at - 72)] = at;
        const auto size = static_cast<unsigned char>(whole[at]) | static_cast<unsigned char>(whole[at + 1]) << 8 |
                          static_cast<unsigned char>(whole[at + 2]) << 16;
        at += 152 + static_cast<std::size_t>(size);
    }
    const auto recordAt = [&](const std::string& name) { return records.at(name); };

    struct Case {
        const char* what;
        std::function<void()> change;  // to the folder, or to c.fir, a copy of fw.fir
        std::string out;
    };
    const auto setContainer = [&](const std::string& bytes) { writeFile(dir_.at("c.fir"), bytes); };
    const std::string summaryOther = ": a pack of " + folder + " would write other bytes\n";
    const std::vector<Case> cases = {
        {"the same bytes", [] {}, ""},
        {"a member's bytes", [&] { writeFile(dir_.at("fw/notes.txt"), "hellO"); }, "changed: notes.txt\n"},
        {"a member's size", [&] { writeFile(dir_.at("fw/notes.txt"), "hello!"); }, "changed: notes.txt\n"},
        {"the last piece of a large member",
         [&] { writeFile(dir_.at("fw/tool.exe"), std::string((3 << 20) - 1, 'x') + "y"); }, "changed: tool.exe\n"},
        {"a file added", [&] { writeFile(dir_.at("fw/new.txt"), "n"); }, "only in folder: new.txt\n"},
        {"a file removed", [&] { std::filesystem::remove(dir_.at("fw/notes.txt")); },
         // README's record held bytes of notes.txt's behind its NULs.
         "record differs: README\nonly in container: notes.txt\n"},
        {"a byte behind a NUL of a record",
         [&] {
             std::string bytes = whole;
             bytes[recordAt("zz.dat") + 8 + 20] ^= 1;
             setContainer(bytes);
         },
         "record differs: zz.dat\n"},
        {"two members swapped",
         [&] {
             const std::size_t boot = recordAt("boot.img"), notes = recordAt("notes.txt"), next = recordAt("README");
             setContainer(whole.substr(0, boot) + whole.substr(notes, next - notes) + whole.substr(boot, notes - boot) +
                          whole.substr(next));
         },
         "order differs\n"},
        {"the container cut", [&] { setContainer(whole.substr(0, recordAt("zz.dat") + 10)); },
         "damaged at byte " + std::to_string(recordAt("zz.dat")) + ": Файл поврежден!\nonly in folder: zz.dat\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        makeFirmwareFolder();
        writeFile(dir_.at("fw/README"), "read me");
        writeFile(dir_.at("fw/tool.exe"), std::string(3 << 20, 'x'));
        writeFile(dir_.at("fw/zz.dat"), "z");
        setContainer(whole);
        c.change();
        const FirRun run = fir({"verify", dir_.at("c.fir"), folder});
        EXPECT_EQ(run.err, "");
        if (c.out.empty()) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, "6 members, 3145749 bytes: a pack of " + folder + " would write the same bytes\n");
            continue;
        }
        EXPECT_EQ(run.status, 1);
        const std::size_t lines = static_cast<std::size_t>(std::count(c.out.begin(), c.out.end(), '\n'));
        ASSERT_NE(run.out.find(summaryOther), std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << run.out;
        EXPECT_NE(run.out.find(std::to_string(lines) + (lines == 1 ? " finding" : " findings") + summaryOther),
                  std::string::npos)
            << run.out;
    }

    // A folder whose pack would stop: what stops it.
    const std::string same(80, 's');
    writeFile(dir_.at("fw/" + same + ".one"), "1");
    writeFile(dir_.at("fw/" + same + ".two"), "2");
    const FirRun packed = fir({"pack", folder, dir_.at("stopped.fir")});
    const FirRun stops = fir({"verify", dir_.at("fw.fir"), folder});
    EXPECT_EQ(stops.status, 1);
    const std::size_t line = stops.out.find("pack stops: ");
    ASSERT_NE(line, std::string::npos) << stops.out;
    const std::string reason = stops.out.substr(line + 12, stops.out.find('\n', line) - line - 12);
    EXPECT_NE(packed.err.find(reason), std::string::npos) << packed.err << stops.out;

    // The container inside the folder it was packed from is passed over, as
    // the packer passes over it.
    std::filesystem::remove_all(folder);
    makeFirmwareFolder();
    fir({"pack", folder, dir_.at("fw/self.fir")});
    EXPECT_EQ(fir({"verify", dir_.at("fw/self.fir"), folder}).status, 0);

    const FirRun json = fir({"verify", "--json", dir_.at("fw.fir"), folder});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find(R"({"finding": "onlyInContainer", "name": "README", "offset": )"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"("wouldUnpack": true, "sameAsPack": false}})"), std::string::npos) << json.out;

    const FirRun missing = fir({"verify", dir_.at("c.fir"), dir_.at("missing")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "fir: " + dir_.at("missing") + ": Folder does not exist.\n");
    EXPECT_EQ(fir({"verify", dir_.at("c.fir"), folder, "extra"}).status, 2);
}

// Against a folder, verify stops where the pack stops and says what the pack
// would say; the files are those of the folder itself, and only the
// container's own entry is passed over.
TEST_F(Fir, VerifyAgainstAFolderFollowsThePacksRules)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;  // in src, beside a.txt
        int status;
        // The problems the pack names (verify's "pack stops:"), or verify's
        // summary where it packs.
        std::vector<std::string> problems;
    };
    const std::string long81(81, 'l');
    const std::vector<Case> cases = {
        {"a name too long", {long81}, 1, {"Path too long to store (81 of 80 bytes): " + long81}},
        {"an empty file", {"empty.txt"}, 0, {"2 members, 1 byte: a pack of " + dir_.at("src") + " would write the same bytes"}},
#ifndef _WIN32
        // Names a Windows folder cannot hold side by side, or at all.
        {"names Windows takes as one", {"Readme.txt", "README.txt"}, 1,
         {"README.txt and Readme.txt would be one file on Windows"}},
        {"trailing blank", {"same", "same "}, 1,
         {"Name ending in a dot or a blank, which Windows drops: same ", "same and same  would be one file on Windows"}},
        {"a backslash name", {"..\\secret.txt"}, 1, {"Name holding \"\\\", which every reader splits at: ..\\secret.txt"}},
        {"a name Windows refuses, and a clash", {"CON.txt", "A.TXT"}, 1,
         {"A.TXT and a.txt would be one file on Windows", "Name Windows refuses (names a device): CON.txt"}},
#endif
    };
    writeFile(dir_.at("secret.txt"), "outside the folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir_.at("src"));
        std::filesystem::create_directory(dir_.at("src"));
        writeFile(dir_.at("src/a.txt"), "a");
        // The container to compare with: of the folder before the change.
        ASSERT_EQ(fir({"pack", dir_.at("src"), dir_.at("c.fir")}).status, 0);
        for (const std::string& file : c.files) writeFile(dir_.at("src/" + file), "");
        std::filesystem::remove(dir_.at("p.fir"));
        const FirRun packed = fir({"pack", dir_.at("src"), dir_.at("p.fir")});
        if (c.status == 0) {
            ASSERT_EQ(fir({"pack", dir_.at("src"), dir_.at("c.fir")}).status, 0);
        }
        const FirRun run = fir({"verify", dir_.at("c.fir"), dir_.at("src")});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(packed.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(run.out, c.problems[0] + "\n");
            continue;
        }
        std::string stops;
        std::string told;
        for (const std::string& problem : c.problems) {
            stops += "pack stops: " + problem + "\n";
            told += "fir: " + problem + "\n";
        }
        EXPECT_EQ(run.out.substr(0, stops.size()), stops) << run.out;
        EXPECT_EQ(packed.err, told + "fir: Problems found: " + std::to_string(c.problems.size()) + ". Nothing was written.\n");
        EXPECT_FALSE(std::filesystem::exists(dir_.at("p.fir")));
    }

#ifndef _WIN32
    // A name the pack refuses by name (bytes that are not UTF-8, which would
    // come back as another name): the pack names it as a problem,
    // verify tells that stop as its finding.
    std::filesystem::remove_all(dir_.at("src"));
    std::filesystem::create_directory(dir_.at("src"));
    writeFile(dir_.at("src/a.txt"), "a");
    ASSERT_EQ(fir({"pack", dir_.at("src"), dir_.at("c.fir")}).status, 0);
    writeFile(dir_.at("src/\xCF\xF0.bin"), "");
    EXPECT_EQ(fir({"pack", dir_.at("src"), dir_.at("p.fir")}).status, 1);
    for (const bool json : {false, true}) {
        const FirRun refused = json ? fir({"verify", "--json", dir_.at("c.fir"), dir_.at("src")})
                                    : fir({"verify", dir_.at("c.fir"), dir_.at("src")});
        EXPECT_EQ(refused.status, 1) << refused.err;
        EXPECT_NE(refused.out.find(json ? "\"packStops\"" : "pack stops: "), std::string::npos) << refused.out;
        EXPECT_NE(refused.out.find(json ? "Name not in UTF-8, which names are stored in here: \\\\xCF\\\\xF0.bin"
                                        : "Name not in UTF-8, which names are stored in here: \\xCF\\xF0.bin"),
                  std::string::npos)
            << refused.out;
    }
#endif

    // A hard link of the container is another file of the folder, packed as
    // any other; the container's own entry is passed over.
    std::filesystem::remove_all(dir_.at("src"));
    std::filesystem::create_directory(dir_.at("src"));
    writeFile(dir_.at("src/a.txt"), "a");
    ASSERT_EQ(fir({"pack", dir_.at("src"), dir_.at("src/self.fir")}).status, 0);
    EXPECT_EQ(fir({"verify", dir_.at("src/self.fir"), dir_.at("src")}).status, 0);
    std::filesystem::create_hard_link(dir_.at("src/self.fir"), dir_.at("src/link.fir"));
    const FirRun linked = fir({"verify", dir_.at("src/self.fir"), dir_.at("src")});
    EXPECT_EQ(linked.status, 1);
    EXPECT_EQ(linked.out.substr(0, linked.out.find('\n') + 1), "only in folder: link.fir\n") << linked.out;
}

// Records and data that straddle the pieces the container is read in.
TEST_F(Fir, VerifyAgainstAFolderOfManySmallFilesMatches)
{
    std::filesystem::create_directory(dir_.at("many"));
    for (int i = 0; i < 400; ++i)
        writeFile(dir_.at("many/f" + std::to_string(1000 + i) + ".bin"), std::string(4000 + i, static_cast<char>(i)));
    fir({"pack", dir_.at("many"), dir_.at("many.fir")});
    const FirRun run = fir({"verify", dir_.at("many.fir"), dir_.at("many")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "400 members, 1679800 bytes: a pack of " + dir_.at("many") + " would write the same bytes\n");
}

#ifndef _WIN32
// A name only Windows refuses is refused by the pack on every host (the
// container goes to a Windows tool); a container made elsewhere that holds
// one is reported for it, and against its folder the pack's stop is told.
TEST_F(Fir, VerifyAgainstAFolderReportsWindowsNamesAndThePacksStop)
{
    std::filesystem::create_directory(dir_.at("fw"));
    writeFile(dir_.at("fw/aux.txt"), "a");
    const FirRun packed = fir({"pack", dir_.at("fw"), dir_.at("fw.fir")});
    EXPECT_EQ(packed.status, 1);
    EXPECT_EQ(packed.err, "fir: Name Windows refuses (names a device): aux.txt\n"
                          "fir: Problems found: 1. Nothing was written.\n");
    writeFile(dir_.at("fw.fir"), test::ContainerBuilder().signature().member("aux.txt", "a").bytes());
    const FirRun run = fir({"verify", dir_.at("fw.fir"), dir_.at("fw")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "refused name on Windows at byte 152: aux.txt: names a device\n"
                       "pack stops: Name Windows refuses (names a device): aux.txt\n"
                       "1 member, 1 byte; 2 findings: a pack of " + dir_.at("fw") + " would write other bytes\n");
    EXPECT_EQ(fir({"verify", dir_.at("fw.fir")}).status, 1);
}
#endif

// A dry run reports what a pack would report and writes nothing; of a tree
// that would pack it says what the container would hold.
TEST_F(Fir, DryRunLooksAsAPackDoesAndWritesNothing)
{
    const std::string folder = makeFirmwareFolder();
    const FirRun good = fir({"pack", "--dry-run", folder, dir_.at("fw.fir")});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, "3 files, 13 bytes, as " + dir_.at("fw.fir") + "\n");
    EXPECT_EQ(good.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir_.at("fw.fir")));

    writeFile(dir_.at("fw/" + std::string(81, 'n')), "x");
    std::string problems = "fir: Path too long to store (81 of 80 bytes): " + std::string(81, 'n') + "\n";
#ifndef _WIN32
    // A folder on Windows holds no two names Windows takes as one.
    writeFile(dir_.at("fw/Boot.img"), "x");
    problems = "fir: Boot.img and boot.img would be one file on Windows\n" + problems +
               "fir: Problems found: 2. Nothing was written.\n";
#else
    problems += "fir: Problems found: 1. Nothing was written.\n";
#endif
    const FirRun packed = fir({"pack", folder, dir_.at("fw.fir")});
    const FirRun dry = fir({"pack", "--dry-run", folder, dir_.at("fw.fir")});
    EXPECT_EQ(packed.status, 1);
    EXPECT_EQ(packed.err, problems);
    EXPECT_EQ(dry.status, packed.status);
    EXPECT_EQ(dry.err, packed.err);
    EXPECT_EQ(dry.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir_.at("fw.fir")));
    // Only pack takes it.
    EXPECT_EQ(fir({"list", "--dry-run", dir_.at("fw.fir")}).status, 2);
}

#ifndef _WIN32
// A small file system mounted for one test, gone with it.
class Mount {
public:
    Mount(const std::string& at, const char* options, unsigned long flags = 0) : at_(at)
    {
        std::filesystem::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
    }
    ~Mount()
    {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

// A full disk and a read-only file system say so, naming the file being
// written: the container, or on unpack the member; status 2, as an
// input/output error. Needs root, to mount the small file systems.
TEST_F(Fir, FullDiskAndReadOnlyFileSystemSaySo)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const Mount small(dir_.at("small"), "size=64k");
    if (!small.mounted()) GTEST_SKIP() << "this machine mounts no tmpfs here: " << std::strerror(errno);
    std::filesystem::create_directory(dir_.at("src"));
    writeFile(dir_.at("src/big.bin"), std::string(200 * 1024, 'b'));

    const FirRun packed = fir({"pack", dir_.at("src"), dir_.at("small/c.fir")});
    EXPECT_EQ(packed.status, 2);
    EXPECT_EQ(packed.err, "fir: " + dir_.at("small/c.fir") + ": No space left on the device.\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.at("small/c.fir")));

    ASSERT_EQ(fir({"pack", dir_.at("src"), dir_.at("c.fir")}).status, 0);
    const FirRun unpacked = fir({"unpack", dir_.at("c.fir"), dir_.at("small/out")});
    EXPECT_EQ(unpacked.status, 2);
    EXPECT_EQ(unpacked.err, "fir: " + dir_.at("small/out/big.bin") + ": No space left on the device.\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.at("small/out/big.bin")));

    const Mount readOnly(dir_.at("ro"), "size=64k", MS_RDONLY);
    ASSERT_TRUE(readOnly.mounted());
    const FirRun refused = fir({"pack", dir_.at("src"), dir_.at("ro/c.fir")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "fir: " + dir_.at("ro/c.fir") + ": Read-only file system.\n");
    const FirRun notMade = fir({"unpack", dir_.at("c.fir"), dir_.at("ro/out")});
    EXPECT_EQ(notMade.status, 2);
    EXPECT_EQ(notMade.err, "fir: " + dir_.at("ro/out") + ": Read-only file system.\n");
}
#endif

TEST_F(Fir, UnpacksOnlyTheNamedMembers)
{
    const std::string container = test::ContainerBuilder()
                                      .signature()
                                      .member("boot.img", "abc")
                                      .member("..\\up.txt", "up")
                                      .member("esc\x1b.txt", "e")
                                      .member("notes.txt", "hello")
                                      .member("caf\xe9.txt", "cp1252")
                                      .bytes();
    writeFile(dir_.at("c.fir"), container);
    struct Case {
        std::vector<std::string> names;
        int status;
        std::vector<std::string> written;
        std::string err;
    };
    std::vector<Case> cases = {
        // The unsafe member is not chosen, so nothing refuses it.
        {{"notes.txt", "boot.img"}, 0, {"boot.img", "notes.txt"}, ""},
        {{"boot.img", "nope.txt", "-v", "nope.txt"}, 1, {"boot.img"},
         "fir: not in container: nope.txt\nfir: not in container: -v\n"},
        {{"--"}, 1, {}, "fir: not in container: --\n"},
        // A chosen member keeps every rule of a whole unpack.
        {{"..\\up.txt"}, 2, {}, "fir: " + dir_.at("out") + kSeparator + "..\\up.txt: Invalid filename.\n"},
    };
#ifndef _WIN32
    // A control byte as fir shows it (Windows holds no such file name).
    cases.push_back({{"esc\\x1B.txt"}, 0, {"esc\x1b.txt"}, ""});
#endif
    if (host::hostNameRules() == host::NameRules::Windows) {
        // A NAME chooses a member as Windows compares names: case and
        // trailing dots aside.
        cases.push_back({{"NOTES.TXT", "Boot.Img."}, 0, {"boot.img", "notes.txt"}, ""});
        // Beyond ASCII by the system's comparison of the code page's names
        // (1252 here), where the host's comparison takes it.
        if (host::hostLandingKey("Caf\xc9.TXT") == host::hostLandingKey("caf\xe9.txt"))
            cases.push_back({{"Caf\xc9.TXT"}, 0, {asListed("caf\xe9.txt")}, ""});
    } else {
        cases.push_back({{"NOTES.TXT"}, 1, {}, "fir: not in container: NOTES.TXT\n"});
    }
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir_.at("out"));
        std::filesystem::create_directory(dir_.at("out"));
        std::vector<std::string> args = {"unpack", dir_.at("c.fir"), dir_.at("out"), "--"};
        args.insert(args.end(), c.names.begin(), c.names.end());
        const FirRun run = fir(args);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.names);
        EXPECT_EQ(test::namesIn(dir_.at("out")), c.written) << testing::PrintToString(c.names);
        EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.names);
        // The unpack says it is done only when it did all that was asked.
        EXPECT_EQ(run.out, c.status == 0 ? std::string(messages::kUnpacked) + "\n" : "")
            << testing::PrintToString(c.names);
    }

    // Damage stops a chosen unpack as it stops a whole one, and no name is
    // then reported missing: it may lie behind the damage.
    writeFile(dir_.at("cut.fir"), container.substr(0, container.size() - 2));
    const FirRun cut = fir({"unpack", dir_.at("cut.fir"), dir_.at("out"), "boot.img", "notes.txt"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "fir: " + dir_.at("cut.fir") + ": Error reading data from file!\n");
}

// A name as each output shows it: the terminal escape of every control byte,
// and the JSON string (with the bytes beside it when the name is not UTF-8).
struct NameCase {
    std::string name;
    std::string shown;
    std::string json;
    // How list shows it stored in a container, where that differs from
    // `shown`: a name that is not UTF-8 is read as text of the code page.
    std::string listed = {};
};

const std::vector<NameCase> kControlNames = {
    {"esc\x1b[31mred", "esc\\x1B[31mred", R"("fileName": "esc\u001b[31mred")"},
    {"line\nbreak", "line\\x0Abreak", R"("fileName": "line\nbreak")"},
    {"del\x7f", "del\\x7F", R"("fileName": "del\u007f")"},
    // C1 as a UTF-8 character (CSI, U+009B) and as a lone byte.
    {"csi\xc2\x9b" "2J", "csi\\xC2\\x9B2J", R"("fileName": "csi\u009b2J")"},
    // Not UTF-8: as a file's name the lone C1 byte is escaped; stored in a
    // container the name is read as text of the code page, where 0x9B is no
    // control but "›" (in every code page a language gets), and comes with
    // its stored bytes.
    {"raw\x9b" "2J", "raw\\x9B2J", R"("fileName": "raw›2J", "fileNameBytes": "7261779b324a")", "raw›2J"},
    // Not UTF-8 and no control either: "«©»" in those code pages.
    {"\xab\xa9\xbb", "\xab\xa9\xbb", R"("fileName": "«©»", "fileNameBytes": "aba9bb")", "«©»"},
    {"caf\xc3\xa9", "caf\xc3\xa9", "\"fileName\": \"caf\xc3\xa9\"}"},
    // The direction controls, which would show a name reversed (U+202E) or
    // move the text around it (U+2066, U+200F).
    {"evil\xe2\x80\xaetxt.exe", "evil\\xE2\\x80\\xAEtxt.exe", R"("fileName": "evil\u202etxt.exe")"},
    {"iso\xe2\x81\xa6late", "iso\\xE2\\x81\\xA6late", R"("fileName": "iso\u2066late")"},
    {"rlm\xe2\x80\x8f", "rlm\\xE2\\x80\\x8F", R"("fileName": "rlm\u200f")"},
    // The Arabic letter mark, and the line and paragraph separators.
    {"alm\xd8\x9c", "alm\\xD8\\x9C", R"("fileName": "alm\u061c")"},
    {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls\\xE2\\x80\\xA8ps\\xE2\\x80\\xA9", R"("fileName": "ls\u2028ps\u2029")"},
    // Characters that show nothing (a zero-width space, a soft hyphen, a tag
    // character): escaped where names are shown, so "report.pdf" and this
    // name do not look alike; JSON gives them as they are, as it always has.
    {"report.pdf\xe2\x80\x8b", "report.pdf\\xE2\\x80\\x8B", "\"fileName\": \"report.pdf\xe2\x80\x8b\""},
    {"soft\xc2\xadhyphen", "soft\\xC2\\xADhyphen", "\"fileName\": \"soft\xc2\xadhyphen\""},
    {"tag\xf3\xa0\x80\x81", "tag\\xF3\\xA0\\x80\\x81", "\"fileName\": \"tag\xf3\xa0\x80\x81\""},
};

// Whether a terminal would obey something in `text`: C0 other than the line
// end, DEL, C1 as a UTF-8 character or as a byte outside a UTF-8 sequence.
bool holdsControls(const std::string& text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = byte(i);
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
        bool sequence = length > 1 && i + length <= text.size();
        for (std::size_t k = 1; sequence && k < length; ++k) sequence = (byte(i + k) & 0xC0) == 0x80;
        if (!sequence) {
            if ((c < 0x20 && c != '\n') || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return true;
            ++i;
            continue;
        }
        if (c == 0xC2 && byte(i + 1) <= 0x9F) return true;
        i += length;
    }
    return false;
}

// Whether `text` is one JSON value, and nothing but blanks around it.
class JsonCheck {
public:
    static bool whole(const std::string& text)
    {
        JsonCheck check{text};
        return check.value() && check.blanks() == text.size();
    }

private:
    explicit JsonCheck(const std::string& text) : text_(text) {}

    std::size_t blanks()
    {
        while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) ++at_;
        return at_;
    }
    bool take(char c)
    {
        if (blanks() >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    bool word(std::string_view w)
    {
        if (text_.compare(blanks(), w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }
    bool string()
    {
        if (!take('"')) return false;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (static_cast<unsigned char>(text_[at_]) < 0x20) return false;
            if (text_[at_] == '\\') {
                if (++at_ >= text_.size()) return false;
                if (text_[at_] == 'u') {
                    for (int k = 0; k < 4; ++k)
                        if (++at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_]))) return false;
                } else if (std::string_view("\"\\/bfnrt").find(text_[at_]) == std::string_view::npos) {
                    return false;
                }
            }
            ++at_;
        }
        return take('"');
    }
    bool number()
    {
        const std::size_t start = blanks();
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        while (at_ < text_.size() && std::string_view("0123456789.eE+-").find(text_[at_]) != std::string_view::npos) ++at_;
        return at_ > start && std::isdigit(static_cast<unsigned char>(text_[at_ - 1]));
    }
    template <typename Item>
    bool sequence(char open, char close, Item item)
    {
        if (!take(open)) return false;
        if (take(close)) return true;
        do {
            if (!item()) return false;
        } while (take(','));
        return take(close);
    }
    bool value()
    {
        if (blanks() >= text_.size()) return false;
        switch (text_[at_]) {
        case '{': return sequence('{', '}', [this] { return string() && take(':') && value(); });
        case '[': return sequence('[', ']', [this] { return value(); });
        case '"': return string();
        case 't': return word("true");
        case 'f': return word("false");
        case 'n': return word("null");
        default: return number();
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

TEST_F(Fir, NamesFromAContainerReachNoTerminalAsControls)
{
    test::ContainerBuilder container;
    container.signature();
    for (const NameCase& c : kControlNames) container.member(c.name, "x");
    writeFile(dir_.at("names.fir"), container.bytes());

    const FirRun text = fir({"list", dir_.at("names.fir")});
    const FirRun json = fir({"list", "--json", dir_.at("names.fir")});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(json.status, 0);
    for (const NameCase& c : kControlNames) {
        const std::string listed = c.listed.empty() ? c.shown : c.listed;
        EXPECT_NE(text.out.find("  " + listed + "\n"), std::string::npos) << listed << "\n" << text.out;
        EXPECT_NE(json.out.find(c.json), std::string::npos) << c.json << "\n" << json.out;
    }
    // The UTF-8 names give no bytes: only the two that are not UTF-8 do.
    std::size_t withBytes = 0;
    for (std::size_t at = 0; (at = json.out.find("Bytes\"", at)) != std::string::npos; ++at) ++withBytes;
    EXPECT_EQ(withBytes, 2u) << json.out;
    EXPECT_TRUE(JsonCheck::whole(json.out)) << json.out;
    EXPECT_FALSE(holdsControls(text.out));
    EXPECT_FALSE(holdsControls(json.out));
}

// --json output that a read error or damage ends is closed all the same:
// what was printed parses, and the exit status tells the failure.
TEST_F(Fir, JsonStaysWholeWhenTheContainerCannotBeRead)
{
    std::filesystem::create_directory(dir_.at("folder.fir"));
    const std::string whole = test::ContainerBuilder().signature().member("a.txt", "alpha").bytes();
    writeFile(dir_.at("cut.fir"), whole.substr(0, whole.size() - 2));
    for (const char* command : {"list", "verify"}) {
        for (const auto& [container, status] : {std::pair{"folder.fir", 2}, std::pair{"cut.fir", 1}, std::pair{"missing.fir", 2}}) {
            const FirRun run = fir({command, "--json", dir_.at(container)});
            EXPECT_EQ(run.status, status) << command << " " << container;
            EXPECT_TRUE(JsonCheck::whole(run.out)) << command << " " << container << "\n" << run.out;
        }
    }
}

#ifndef _WIN32
// File names on POSIX may hold any byte but "/" and NUL.
TEST_F(Fir, NamesOfFilesReachNoTerminalAsControls)
{
    // The UTF-8 names pack but those holding a C0 control, which Windows
    // refuses: the pack names them, escaped. One that is not UTF-8 (listed
    // otherwise once stored) would read back as another name, and is refused
    // by name.
    std::filesystem::create_directory(dir_.at("fw"));
    const auto c0 = [](const std::string& name) {
        return std::any_of(name.begin(), name.end(), [](char b) { return b > 0 && b < 0x20; });
    };
    for (const NameCase& c : kControlNames)
        if (c.listed.empty()) writeFile(dir_.at("fw/" + c.name + ".txt"), "x");
    const FirRun controls = fir({"pack", dir_.at("fw"), dir_.at("out.fir")});
    EXPECT_EQ(controls.status, 1);
    EXPECT_FALSE(holdsControls(controls.err));
    for (const NameCase& c : kControlNames) {
        if (!c.listed.empty() || !c0(c.name)) continue;
        EXPECT_NE(controls.err.find("fir: Name Windows refuses (holds a character Windows refuses in a name): " + c.shown +
                                    ".txt\n"),
                  std::string::npos)
            << controls.err;
        std::filesystem::remove(dir_.at("fw/" + c.name + ".txt"));
    }
    const FirRun packed = fir({"-v", "pack", dir_.at("fw"), dir_.at("out.fir")});
    EXPECT_EQ(packed.status, 0) << packed.err;
    for (const NameCase& c : kControlNames) {
        if (c.listed.empty() && !c0(c.name)) {
            EXPECT_NE(packed.out.find(c.shown + ".txt (1 byte)\n"), std::string::npos) << c.shown << "\n" << packed.out;
        }
    }
    EXPECT_FALSE(holdsControls(packed.out));
    std::filesystem::create_directory(dir_.at("raw"));
    writeFile(dir_.at("raw/raw\x9b" "2J.txt"), "x");
    const FirRun refused = fir({"pack", dir_.at("raw"), dir_.at("raw.fir")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "fir: Name not in UTF-8, which names are stored in here: raw\\x9B2J.txt\n"
                           "fir: Problems found: 1. Nothing was written.\n");

    // A message that names a member: too large to pack (a sparse file).
    std::filesystem::create_directory(dir_.at("big"));
    const std::string big = dir_.at("big/\x1b]0;title\x07.img");
    writeFile(big, "");
    std::filesystem::resize_file(big, 1ull << 31);
    const FirRun tooLarge = fir({"pack", dir_.at("big"), dir_.at("big.fir")});
    EXPECT_EQ(tooLarge.status, 1);
    EXPECT_EQ(tooLarge.err,
              "fir: File too large to store (2147483648 of at most 2147483647 bytes): \\x1B]0;title\\x07.img\n"
              "fir: Name Windows refuses (holds a character Windows refuses in a name): \\x1B]0;title\\x07.img\n"
              "fir: Problems found: 2. Nothing was written.\n");

    // An error that names a path.
    const FirRun missing = fir({"list", dir_.at("\x1b[2J.fir")});
    EXPECT_EQ(missing.err, "fir: " + dir_.at("\\x1B[2J.fir") + ": File does not exist.\n");
}

TEST_F(Fir, AFailedWriteOfEitherStreamExitsWithTwo)
{
    const std::string folder = makeFirmwareFolder();
    fir({"pack", folder, dir_.at("fw.fir")});
    writeFile(dir_.at("damaged.fir"), test::ContainerBuilder().signature().raw("cut").bytes());
    std::filesystem::create_directory(dir_.at("back"));
    const std::string full = "/dev/full";
    const std::string reason = std::generic_category().message(ENOSPC);
    struct Case {
        std::vector<std::string> args;
        Redirection redirection;
    };
    const std::vector<Case> cases = {
        {{"list", dir_.at("fw.fir")}, {full, ""}},
        {{"list", "--json", dir_.at("fw.fir")}, {full, ""}},
        {{"-v", "unpack", dir_.at("fw.fir"), dir_.at("back")}, {full, ""}},
        {{"pack", folder, dir_.at("again.fir")}, {full, ""}},  // the closing message
        {{"--help"}, {full, ""}},
        // Standard error: the failure cannot be told, only its status.
        {{"unpack", dir_.at("damaged.fir"), dir_.at("back")}, {"", full}},
        {{"list", dir_.at("missing.fir")}, {"", full}},
    };
    for (const Case& c : cases) {
        const FirRun run = fir(c.args, c.redirection);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(c.args);
        if (c.redirection.err.empty()) {
            EXPECT_EQ(run.err, "fir: standard output: " + reason + ".\n") << testing::PrintToString(c.args);
        }
    }
}

TEST_F(Fir, AFailedVerboseLineLeavesNothingOfItsMember)
{
    // An empty member has no data whose copying would notice the stop.
    std::filesystem::create_directory(dir_.at("one"));
    writeFile(dir_.at("one/empty.bin"), "");
    ASSERT_EQ(fir({"pack", dir_.at("one"), dir_.at("one.fir")}).status, 0);
    std::filesystem::create_directory(dir_.at("back"));

    EXPECT_EQ(fir({"-v", "pack", dir_.at("one"), dir_.at("again.fir")}, {"/dev/full", ""}).status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir_.at("again.fir")));
    EXPECT_EQ(fir({"-v", "unpack", dir_.at("one.fir"), dir_.at("back")}, {"/dev/full", ""}).status, 2);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.at("back")));
}

TEST_F(Fir, AClosedPipeEndsTheListingQuietly)
{
    // Far more listing than a pipe holds, so fir is still writing when the
    // reader goes.
    test::ContainerBuilder container;
    container.signature();
    for (int i = 0; i < 5000; ++i) container.member("member" + std::to_string(i) + ".img", "x");
    writeFile(dir_.at("big.fir"), container.bytes());

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", dir_.at("big.fir")}, {"list", "--json", dir_.at("big.fir")}}) {
        std::string command = shellQuoted(kFir);
        for (const auto& arg : args) command += " " + shellQuoted(arg);
        const std::string line = "{ " + command + " 2>" + shellQuoted(streams_.at("err")) + "; echo $? >" +
                                 shellQuoted(streams_.at("status")) + "; } | head -n 1 >" +
                                 shellQuoted(streams_.at("out"));
        ASSERT_EQ(std::system(line.c_str()), 0);
        EXPECT_EQ(readFile(streams_.at("status")), "141\n") << args[1];
        EXPECT_EQ(readFile(streams_.at("err")), "") << args[1];
        const std::string out = readFile(streams_.at("out"));
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args[1];
    }
}

// A fir running in the background, its standard output read through a pipe.
class RunningFir {
public:
    RunningFir(const std::vector<std::string>& args, const std::string& errFile)
    {
        int ends[2];
        if (::pipe(ends) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addclose(&actions, ends[1]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv{const_cast<char*>(kFir.c_str())};
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, kFir.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        out_ = ends[0];
        if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn");
    }
    ~RunningFir()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(out_);
    }

    // Blocks until standard output holds `text`; false if it ended first.
    bool waitForOutput(const std::string& text)
    {
        while (output_.find(text) == std::string::npos)
            if (!readMore()) return false;
        return true;
    }

    void signal(int number) { ::kill(pid_, number); }

    // Standard output as read so far.
    const std::string& output() const { return output_; }

    // Reads the rest of the output, so that fir never waits on the pipe, and
    // gives the exit status (-1: ended by a signal).
    int wait()
    {
        while (readMore()) {
        }
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    bool readMore()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out_, buffer, sizeof buffer)) < 0 && errno == EINTR) {
        }
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

// A folder in memory, where a large sparse member costs nothing until read.
class MemoryFolder {
public:
    MemoryFolder()
    {
        std::string pattern = (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/fir-test-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
    }
    ~MemoryFolder() { std::filesystem::remove_all(path_); }
    std::string at(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// list --json and verify --json stopped by Ctrl-C or SIGTERM close what they
// opened: what they printed parses, and the status says they were stopped.
TEST_F(Fir, JsonStaysWholeWhenStopped)
{
    // Far more output than a pipe holds (each name a finding of verify's):
    // fir waits on the pipe until the signal has come, and stops at the next
    // record.
    constexpr int kMembers = 20000;
    test::ContainerBuilder container;
    container.signature();
    for (int i = 0; i < kMembers; ++i) container.member("stream:" + std::to_string(i), "x");
    writeFile(dir_.at("big.fir"), container.bytes());

    for (const char* command : {"list", "verify"}) {
        for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
            RunningFir running({command, "--json", dir_.at("big.fir")}, streams_.at("err"));
            ASSERT_TRUE(running.waitForOutput("stream:0")) << command;
            running.signal(signal);
            EXPECT_EQ(running.wait(), status) << command << " " << signal;
            const std::string& out = running.output();
            EXPECT_TRUE(JsonCheck::whole(out)) << command << " " << signal << "\n" << out.substr(out.size() > 200 ? out.size() - 200 : 0);
            EXPECT_EQ(out.find("stream:" + std::to_string(kMembers - 1) + "\""), std::string::npos) << command;
            EXPECT_EQ(readFile(streams_.at("err")), "") << command << " " << signal;
        }
    }
}

TEST_F(Fir, CtrlCStopsAPackAndLeavesNoContainer)
{
    MemoryFolder folder;
    // The largest member a record holds: its copy takes seconds, long after
    // the signal arrives.
    const std::string member = folder.at("big.img");
    writeFile(member, "");
    std::filesystem::resize_file(member, 0x7fffffff);
    std::filesystem::create_directory(dir_.at("out"));
    writeFile(dir_.at("out/keep.txt"), "kept");

    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        RunningFir running({"-v", "pack", folder.at(""), dir_.at("out/big.fir")}, streams_.at("err"));
        ASSERT_TRUE(running.waitForOutput("big.img (2147483647 bytes)\n"));
        running.signal(signal);
        EXPECT_EQ(running.wait(), status) << signal;
        EXPECT_EQ(readFile(streams_.at("err")), "") << signal;
        EXPECT_EQ(test::namesIn(dir_.at("out")), std::vector<std::string>{"keep.txt"}) << signal;
    }
}
#endif

#ifdef _WIN32
// A pipe whose reader has gone ends fir.exe quietly, as it ends fir
// elsewhere: no message, the same status as there.
TEST_F(Fir, AClosedPipeEndsTheOutputQuietly)
{
    test::ContainerBuilder container;
    container.signature();
    for (int i = 0; i < 5000; ++i) container.member("member" + std::to_string(i) + ".img", "x");
    writeFile(dir_.at("big.fir"), container.bytes());

    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"list", dir_.at("big.fir")},
                                                 {"list", "--json", dir_.at("big.fir")}}) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE reader = nullptr;
        HANDLE writer = nullptr;
        ASSERT_TRUE(::CreatePipe(&reader, &writer, &inherited, 0));
        // Gone before fir writes a byte.
        ::CloseHandle(reader);
        const HANDLE err = ::CreateFileA(streams_.at("err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(err, INVALID_HANDLE_VALUE);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writer;
        startup.hStdError = err;
        std::string line = shellQuoted(kFir) + " --language=ru";
        for (const std::string& arg : args) line += " " + shellQuoted(arg);
        PROCESS_INFORMATION process{};
        const bool started =
            ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        ::CloseHandle(writer);
        ::CloseHandle(err);
        ASSERT_TRUE(started) << line;
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        ::GetExitCodeProcess(process.hProcess, &status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        EXPECT_EQ(status, 141u) << args[0];
        EXPECT_EQ(readFile(streams_.at("err")), "") << args[0];
    }
}
#endif

// The command line as the table of commands and options reads it: the
// command's words and options, or a usage error's words.
TEST(CommandLine, TheTableTakesEachCommandWithItsOperandsAndOptions)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
        std::vector<std::string> words = {};
        cli::Command command = cli::Command::Pack;
        bool verbose = false;
        bool json = false;
    };
    const std::vector<Case> cases = {
        {{"pack", "src", "c.fir"}, "", {"pack", "src", "c.fir"}},
        {{"-v", "unpack", "c.fir", "out", "a.txt", "b.txt"},
         "",
         {"unpack", "c.fir", "out", "a.txt", "b.txt"},
         cli::Command::Unpack,
         true},
        // A NAME is no path: a blank one is a name like any other.
        {{"unpack", "c.fir", "out", " "}, "", {"unpack", "c.fir", "out", " "}, cli::Command::Unpack},
        {{"list", "--", "-v"}, "", {"list", "-v"}, cli::Command::List},
        {{"verify", "c.fir"}, "", {"verify", "c.fir"}, cli::Command::Verify},
        {{"verify", "c.fir", "src", "--json"}, "", {"verify", "c.fir", "src"}, cli::Command::Verify, false, true},
        {{}, "no command given"},
        {{"-v"}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{""}, "unknown command ''"},
        {{"-x", "list", "c.fir"}, "unknown option '-x'"},
        {{"-vh", "pack", "src", "c.fir"}, "unknown option '-vh'"},
        {{"list", "-v", "c.fir"}, "-v goes with pack and unpack only"},
        // A mistyped command is named, whatever options come with it.
        {{"--json", "frobnicate"}, "unknown command 'frobnicate'"},
        {{"-v", "pakc", "src", "c.fir"}, "unknown command 'pakc'"},
        // A value option takes the next argument when it has no "=", as the
        // value whatever it looks like.
        {{"--language", "en", "list", "c.fir"}, "", {"list", "c.fir"}, cli::Command::List},
        {{"list", "--code-page", "1251", "c.fir"}, "", {"list", "c.fir"}, cli::Command::List},
        {{"--code-page", "-v", "list", "c.fir"}, "invalid code page '-v' (a number from 1 to 65535)"},
        {{"list", "c.fir", "--code-page"}, "option '--code-page' needs a value"},
        {{"pack", "src"}, "wrong number of arguments"},
        {{"pack", "src", "c.fir", "more"}, "wrong number of arguments"},
        {{"unpack", "c.fir"}, "wrong number of arguments"},
        {{"list"}, "wrong number of arguments"},
        {{"verify", "c.fir", "src", "more"}, "wrong number of arguments"},
        {{"pack", "src", " "}, "a blank argument"},
        {{"verify", "c.fir", ""}, "a blank argument"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"fir"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        try {
            const cli::Options options = cli::parseCommandLine(static_cast<int>(argv.size()), argv.data());
            EXPECT_EQ(c.error, "") << testing::PrintToString(c.args);
            EXPECT_EQ(options.words, c.words) << testing::PrintToString(c.args);
            EXPECT_EQ(options.command, c.command) << testing::PrintToString(c.args);
            EXPECT_EQ(options.verbose, c.verbose) << testing::PrintToString(c.args);
            EXPECT_EQ(options.json, c.json) << testing::PrintToString(c.args);
        } catch (const cli::UsageError& usage) {
            EXPECT_EQ(usage.text.bytes(), c.error) << testing::PrintToString(c.args);
        }
    }
}

// --help and --version answer wherever they stand before "--", the first
// of them given.
TEST(CommandLine, HelpAndVersionAnswerBeforeAnythingElse)
{
    const std::vector<std::pair<std::vector<std::string>, cli::Request>> cases = {
        {{"list", "--help"}, cli::Request::Help},
        {{"--bogus", "--version", "-h"}, cli::Request::Version},
        {{"-v", "list", "-h"}, cli::Request::Help},
        {{"pack", "--", "--help", "c.fir"}, cli::Request::Command},
        {{"-v", "list", "c.fir"}, cli::Request::Command},
        // A value option's value, whatever it looks like.
        {{"--language", "--help", "list", "c.fir"}, cli::Request::Command},
        {{"list", "--code-page", "--version", "-h"}, cli::Request::Help},
    };
    for (const auto& [args, request] : cases) {
        std::vector<std::string> words = {"fir"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        EXPECT_EQ(cli::requestOf(static_cast<int>(argv.size()), argv.data()), request) << testing::PrintToString(args);
    }
}

TEST(ProgressLine, ShowsShareBytesRateAndTimeLeft)
{
    using std::chrono::seconds;
    constexpr std::uint64_t kMiB = 1024 * 1024;
    struct Case {
        std::uint64_t done;
        std::uint64_t total;
        double seconds;
        std::string line;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, "100%  0 bytes of 0 bytes  --/s  -- left"},  // an empty folder
        {0, 1000, 2, "0%  0 bytes of 1000 bytes  --/s  -- left"},
        {1, 3, 1, "33%  1 byte of 3 bytes  1 byte/s  0:02 left"},
        {630 * kMiB, 1536 * kMiB, 3, "41%  630.0 MiB of 1.5 GiB  210.0 MiB/s  0:05 left"},
        {kMiB, 4096 * kMiB, 1, "0%  1.0 MiB of 4.0 GiB  1.0 MiB/s  1:08:15 left"},
        // Never 100 % before the end, never past it.
        {(1ull << 40) - 1, 1ull << 40, 1000, "99%  1.0 TiB of 1.0 TiB  1.0 GiB/s  0:01 left"},
        {2048, 1024, 1, "100%  1.0 KiB of 1.0 KiB  1.0 KiB/s  0:00 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cli::progressText(c.done, c.total, std::chrono::duration<double>(c.seconds)), c.line) << c.line;
}

TEST(TextFormat, SizesAndCounts)
{
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0 bytes"}, {1, "1 byte"}, {1023, "1023 bytes"}, {1024, "1.0 KiB"},
        {1536, "1.5 KiB"}, {1048575, "1.0 MiB"}, {5ull << 30, "5.0 GiB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(cli::sizeText(bytes), text) << bytes;
    EXPECT_EQ(cli::displayPath("fw\\\\boot.img", '\\'), "fw\\boot.img");
    EXPECT_EQ(cli::displayPath("\\\\server\\share\\a", '\\'), "\\\\server\\share\\a");
    // Where only "/" separates, as in POSIX paths, a "\" belongs to a name.
    EXPECT_EQ(cli::displayPath("fw//boot.img", '/'), "fw/boot.img");
    EXPECT_EQ(cli::displayPath("odd\\\\name/a", '/'), "odd\\\\name/a");
}

// The engine's results keep the described texts, whatever the language;
// they are shown in the chosen one, a named file kept apart from the words.
TEST(TextFormat, EngineMessagesAreShownInTheChosenLanguage)
{
    struct Restore {
        ~Restore() { text::chooseLanguage(text::kNoLanguage); }
    } restore;
    const Result packed = Result::done(messages::kPacked);
    const Result tooLarge = Result::failed(messages::tooLarge("sub\\huge.bin"));
    const Result io = Result::failed(host::IoError(host::kErrAccessDenied));
    EXPECT_EQ(resultText(packed), "Файл собран");
    ASSERT_TRUE(text::chooseLanguage("en"));
    EXPECT_EQ(packed.message, "Файл собран");
    EXPECT_EQ(resultText(packed), "Container packed.");
    EXPECT_EQ(resultText(Result::done(messages::kUnpacked)), "Unpacking finished!");
    EXPECT_EQ(resultText(Result::failed(messages::kDamaged)), "Container is damaged!");
    EXPECT_EQ(resultText(tooLarge), "File is too large to pack: sub\\huge.bin");
    EXPECT_EQ(resultText(Result::interrupted()), "Stopped.");
    EXPECT_EQ(resultText(io), "File access denied");
    EXPECT_EQ(shownMessage("not one of the engine's"), "not one of the engine's");
    // A name that looks like a message stays a name.
    EXPECT_EQ(shownMessage(messages::folderLoop("Файл собран")), "Folder link leads back up the tree: Файл собран");

    // Placeholders filled with names keep them apart from the words.
    const cli::Text filled = cli::fill("%2 and %1, 100%%", {cli::name("a"), cli::Text("b")});
    EXPECT_EQ(filled.bytes(), "b and a, 100%");
    const std::vector<host::TextPiece> pieces = filled.pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1].bytes, "a");
    EXPECT_EQ(pieces[1].encoding, host::TextEncoding::Local);
}

TEST(TextFormat, TableFieldsAreMeasuredAsTheTerminalShowsThem)
{
    struct Case {
        std::string text;
        std::string shown;
        std::size_t width;
    };
    const std::vector<Case> cases = {
        {"boot.img", "boot.img", 8},
        {"caf\xc3\xa9", "caf\xc3\xa9", 4},                        // é precomposed
        {"cafe\xcc\x81", "cafe\xcc\x81", 4},                      // e and a combining accent
        {"\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb", "\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb", 4},  // Cyrillic
        {"\xe5\x9b\xba\xe4\xbb\xb6", "\xe5\x9b\xba\xe4\xbb\xb6", 4},  // two CJK characters
        {"\xf0\x9f\x93\xa6", "\xf0\x9f\x93\xa6", 2},              // an emoji
        {"\xd4\xe0", "\\xD4\\xE0", 8},                            // cp1251 bytes: escaped
        {"a\x1b" "b", "a\\x1Bb", 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cli::escapeForTable(c.text), c.shown) << c.shown;
        EXPECT_EQ(cli::displayWidth(cli::escapeForTable(c.text)), c.width) << c.shown;
    }
}

TEST(ListTable, ColumnsLineUpByDisplayWidth)
{
    // Stored names that are not UTF-8 are read in code page 1251 here, and
    // the host's default is chosen again at the end.
    struct CodePage {
        CodePage() { EXPECT_TRUE(host::chooseNameCodePage(1251)); }
        ~CodePage() { host::chooseNameCodePage(0); }
    } codePage;
    const std::vector<RecordInfo> records = {
        {0, 0, "Header", "FirFileSignature", "--", true},
        {152, 3, "Bank", "\xe5\x9b\xba\xe4\xbb\xb6img", "\xe5\x9b\xba\xe4\xbb\xb6.img", false},
        {307, 12345, "Bank", "caf\xc3\xa9txt", "caf\xc3\xa9.txt", false},
        {464, 5, "Resource", "\xd4\xe0ini", "\xd4\xe0.ini", false},  // "Фа" in code page 1251
    };
    EXPECT_EQ(cli::listTable(records).bytes(),
              " SIZE  KIND      IDENT             FILE NAME\n"
              "    0  Header    FirFileSignature  --  (signature record)\n"
              "    3  Bank      \xe5\x9b\xba\xe4\xbb\xb6img           \xe5\x9b\xba\xe4\xbb\xb6.img\n"
              "12345  Bank      caf\xc3\xa9txt           caf\xc3\xa9.txt\n"
              "    5  Resource  \xd0\xa4\xd0\xb0ini             \xd0\xa4\xd0\xb0.ini\n");
}

// The widths come from the first rows; a later row is written at once in
// them, a longer field pushing the rest of its line along.
TEST(ListTable, WidthsComeFromTheFirstRowsAndLaterRowsStream)
{
    const std::vector<RecordInfo> records = {
        {0, 0, "Header", "FirFileSignature", "--", true},
        {152, 3, "Bank", "aimg", "a.img", false},
        {307, 123456, "Resource", "a much longer ident", "b.ini", false},
    };
    cli::ListTable table(2);
    EXPECT_EQ(table.add(records[0]).bytes(), "");
    EXPECT_EQ(table.add(records[1]).bytes(),
              "SIZE  KIND    IDENT             FILE NAME\n"
              "   0  Header  FirFileSignature  --  (signature record)\n"
              "   3  Bank    aimg              a.img\n");
    EXPECT_EQ(table.add(records[2]).bytes(), "123456  Resource  a much longer ident  b.ini\n");
    EXPECT_EQ(table.finish().bytes(), "");

    // Fewer rows than the first batch: all of them, at finish.
    cli::ListTable few(10);
    EXPECT_EQ(few.add(records[1]).bytes(), "");
    EXPECT_EQ(few.finish().bytes(), "SIZE  KIND  IDENT  FILE NAME\n   3  Bank  aimg   a.img\n");
    EXPECT_EQ(cli::listTable({}).bytes(), "SIZE  KIND  IDENT  FILE NAME\n");
}

TEST(TextFormat, JsonStringsAreAlwaysValid)
{
    EXPECT_EQ(cli::jsonString("q\"b\\n\n\x01"), R"("q\"b\\n\n\u0001")");
    EXPECT_EQ(cli::jsonString("\xd0\xa4"), "\"\xd0\xa4\"");   // valid UTF-8 passes
    EXPECT_EQ(cli::jsonString("\xd4\xe0"), R"("\u00d4\u00e0")");  // cp1251 bytes are not UTF-8
    EXPECT_EQ(cli::jsonString("\xed\xa0\x80"), R"("\u00ed\u00a0\u0080")");  // no surrogates
    EXPECT_EQ(cli::jsonString("\xc2\x9b\xc2\xa0"), "\"\\u009b\xc2\xa0\"");      // C1 escaped, NBSP kept
}

} // namespace
} // namespace dromlet
