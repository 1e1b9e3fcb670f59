/*
 * Turns the argument list into a CommandLine and makes the texts printed for help, version and
 * errors. Options with a value are read by valueOf, which moves the caller's index onto a value
 * that is its own argument, so that the loops go on behind it. A bad argument comes back as the
 * Error action with its text, not as an exception. That text is made on the spot, so the language
 * has to be chosen before parsing; the code page is tried afterwards, on the parsed line.
 */
#include "form/command_line.h"

#include "host/name_codec.h"

#include "text/text.h"

#include <optional>
#include <utility>

namespace dromlet::form {
namespace {

// Kept without "=": valueOf matches a name as a prefix and judges by what follows it.
constexpr std::string_view kLanguage = "--language";
constexpr std::string_view kCodePage = "--code-page";
constexpr std::string_view kPack = "--pack";
constexpr std::string_view kUnpack = "--unpack";

// The value of the option `name` when `arguments[i]` is that option:
// "NAME=VALUE", or "NAME" with the value as the next argument (`i` then
// steps over it; nothing when there is none). No option: nothing, `isOption`
// false.
std::optional<std::string> valueOf(std::string_view name, const std::vector<std::string>& arguments,
                                   std::size_t& i, bool& isOption)
{
    const std::string_view argument = arguments[i];
    // Cleared on each call, so that a caller can try several names in turn with one flag.
    isOption = false;
    if (!argument.starts_with(name)) return std::nullopt;
    const std::string_view rest = argument.substr(name.size());
    if (rest.starts_with('=')) {
        isOption = true;
        // "--language=" gives an empty string here, not nothing; refusing it is left to the
        // caller.
        return std::string(rest.substr(1));
    }
    // A longer word such as "--packer" also starts with "--pack"; its rest "er" shows that it is
    // another argument.
    if (!rest.empty()) return std::nullopt;
    isOption = true;
    // `isOption` is already true here, which tells a missing value from an argument that is not
    // this option.
    if (i + 1 >= arguments.size()) return std::nullopt;
    return arguments[++i];
}

// --pack or --unpack at `arguments[i]`: which, and where its path begins in
// the argument that holds it (`i` then stands there). `isOption` true and
// nothing returned: the option without a value.
std::optional<std::pair<CommandLine::Work, std::size_t>> workOf(const std::vector<std::string>& arguments,
                                                                std::size_t& i, bool& isOption)
{
    constexpr std::pair<std::string_view, CommandLine::Work> kWorks[] = {{kPack, CommandLine::Work::Pack},
                                                                          {kUnpack, CommandLine::Work::Unpack}};
    for (const auto& [name, work] : kWorks) {
        // valueOf moves `i` only when the value is the next argument, so an unchanged `i` means
        // the "=" form. "--pack=dir" gives offset 6 + 1 = 7, "--pack dir" gives the index of "dir"
        // and offset 0.
        const std::size_t at = i;
        const auto value = valueOf(name, arguments, i, isOption);
        if (!isOption) continue;
        if (!value) return std::nullopt;
        // "--pack=PATH" holds it after the "="; "--pack PATH" is followed by it.
        return std::pair{work, i == at ? name.size() + 1 : std::size_t{0}};
    }
    return std::nullopt;
}

} // namespace

// Looks at --language alone and passes over everything else without an error. Of several, the last
// one with a value counts, as in parseCommandLine.
void chooseLanguage(const std::vector<std::string>& arguments)
{
    std::string wanted;
    for (std::size_t i = 0; i < arguments.size() && arguments[i] != "--"; ++i) {
        bool isOption = false;
        if (const auto value = valueOf(kLanguage, arguments, i, isOption)) wanted = *value;
    }
    const std::string_view known = text::knownLanguage(wanted);
    text::chooseLanguage(!known.empty() ? known : text::languageFor(text::desktopLanguages()));
}

// Reads from left to right and stops at the first error, --help or --version: "--help --bad" shows
// the help, "--bad --help" the error.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool userConfigOption,
                             bool toolkitOptionsLeft)
{
    CommandLine line;
    // Returns a copy of `line` as filled so far, so `unknownOption` reaches the caller when it is
    // set before the call.
    const auto fail = [&line](std::string error) {
        line.action = CommandLine::Action::Error;
        line.error = std::move(error);
        return line;
    };
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Stays false after "--", where the value readers below are not called, so the argument
        // falls through to the container branches.
        bool isOption = false;
        // Only the first "--" is taken as the end of the options; in "-- --" the second one is the
        // container's path.
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (options && argument == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (options && userConfigOption && argument == "--user-config") {
            // Where the option does not exist, the argument drops to the unknown options below and
            // is refused there.
            line.userConfig = true;
        } else if (const auto code = options ? valueOf(kLanguage, arguments, i, isOption) : std::nullopt;
                   isOption) {
            if (!code || code->empty()) return fail(text::trFormat("option '%1' needs a value", {kLanguage}));
            const std::string_view known = text::knownLanguage(*code);
            if (known.empty())
                return fail(text::trFormat("unknown language '%1' (there are: %2)", {*code, text::languageList()}));
            line.language = known;
        } else if (const auto number = options ? valueOf(kCodePage, arguments, i, isOption) : std::nullopt;
                   isOption) {
            if (!number || number->empty()) return fail(text::trFormat("option '%1' needs a value", {kCodePage}));
            // Checks the number only; whether the host can convert that code page is asked in
            // chooseNameCodePage.
            const auto codePage = host::codePageNumber(*number);
            if (!codePage)
                return fail(text::trFormat("invalid code page '%1' (a number from 1 to 65535)", {*number}));
            line.codePage = *codePage;
        } else if (const auto work = options && userConfigOption ? workOf(arguments, i, isOption) : std::nullopt;
                   isOption) {
            const std::string_view name = work && work->first == CommandLine::Work::Pack ? kPack : kUnpack;
            // An offset equal to the argument's length means an empty path: "--pack=" has 7 bytes
            // and offset 7, an empty next argument has 0 and 0. Without any value `work` is empty,
            // and the message shows `argument`, which still refers to the option itself.
            if (!work || arguments[i].size() == work->second)
                return fail(text::trFormat("option '%1' needs a value", {work ? name : std::string_view(argument)}));
            // Giving the same option twice is refused here too.
            if (line.work != CommandLine::Work::None)
                return fail(text::tr("only one of --pack and --unpack can be given"));
            line.work = work->first;
            // workOf has moved `i` to the argument that holds the path. The path is kept as a
            // place in `arguments`, so reading it takes the same list.
            line.workArgument = static_cast<int>(i);
            line.workPathAt = work->second;
            line.userConfig = true;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            // Set before the toolkit check, because the container branch below relies on it to let
            // a possible option value through. A lone "-" does not get here and counts as a
            // container.
            line.unknownOption = argument;
            // Maybe the toolkit's ("-style"), which it takes out later.
            if (toolkitOptionsLeft && argument[1] != '-') continue;
            return fail(text::trFormat("unknown option '%1'", {argument}));
        } else if (line.container >= 0) {
            // Maybe the value of a toolkit's option ("-style fusion").
            if (toolkitOptionsLeft && !line.unknownOption.empty()) continue;
            return fail(text::tr("more than one container given"));
        } else {
            line.container = static_cast<int>(i);
        }
    }
    // Tested after the loop, so that the order of the container and the work option does not
    // matter.
    if (line.work != CommandLine::Work::None && line.container >= 0)
        return fail(text::tr("no CONTAINER can be given with --pack or --unpack"));
    return line;
}

// An error from parsing is kept and the host is not asked. Otherwise the host is asked whatever
// the action, with 0 when no code page was given, and a refusal replaces even Help or Version.
void chooseNameCodePage(CommandLine& line)
{
    if (line.action == CommandLine::Action::Error) return;
    const bool usable = host::chooseNameCodePage(line.codePage);
    if (!usable) {
        line.action = CommandLine::Action::Error;
        line.error = text::trFormat("code page %1 cannot be used here", {std::to_string(line.codePage)});
    }
}

std::string usage(std::string_view userConfigFolder)
{
    // Also decides whether --pack and --unpack are described, since parseCommandLine accepts them
    // under the same condition as --user-config.
    const bool userConfig = !userConfigFolder.empty();
    std::string text =
        userConfig ? text::tr("Usage: dromlet [--user-config] [--language=CODE] [--code-page=N] [--] [CONTAINER]\n")
                   : text::tr("Usage: dromlet [--language=CODE] [--code-page=N] [--] [CONTAINER]\n");
    if (userConfig) {
        text += text::tr("       dromlet [--language=CODE] [--code-page=N] --pack FOLDER\n"
                         "       dromlet [--language=CODE] [--code-page=N] --unpack CONTAINER\n");
    }
    text += "\n";
    text += text::tr("Opens the window. With CONTAINER, the window starts in UnPack mode with\n"
                     "CONTAINER in \"Fir-File\" and lists its members. After \"--\" an argument\n"
                     "is a container's path even where it begins with \"-\".\n");
    text += "\n";
    if (userConfig) {
        text += text::tr("--pack packs FOLDER into FOLDER.fir beside it, --unpack unpacks CONTAINER\n"
                         "into a folder beside it named after it (box.fir into box), as the start\n"
                         "button would, in the window; once its closing message is answered the\n"
                         "program ends: with status 0 when the work was done, else 1. Both keep\n"
                         "the settings in the user's own folder, as --user-config does.\n");
        text += "\n";
        text += text::trFormat("      --user-config    keep config.txt in the user's own folder,\n"
                               "                       %1,\n"
                               "                       instead of the current folder\n",
                               {userConfigFolder});
        text += text::tr("      --pack FOLDER    pack FOLDER beside it, then end\n"
                         "      --unpack CONTAINER\n"
                         "                       unpack CONTAINER beside it, then end\n");
    }
    // The same list that the error for an unknown language shows.
    text += text::trFormat("      --language=CODE  show the texts in language CODE: %1\n", {text::languageList()});
    text += text::tr("      --code-page=N    read stored names that are not UTF-8, and pack names,\n"
                     "                       in code page N (such as 1251 or 1252)\n");
    text += text::tr("  -h, --help           show this help\n"
                     "      --version        show the version\n");
    return text;
}

// Not translated, so the line is the same in each language.
std::string versionLine(const std::string& version)
{
    return "dromlet (Dromlet) " + version + "\n";
}

// Brings its own line end, which the texts in CommandLine::error lack.
std::string tryHelp()
{
    return text::tr("Try 'dromlet --help' for more information.\n");
}

} // namespace dromlet::form
