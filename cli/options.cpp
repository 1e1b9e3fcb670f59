#include "cli/options.h"

#include "cli/text_format.h"
#include "container/start_action.h"
#include "host/name_codec.h"
#include "text/text.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

namespace dromlet::cli {
namespace {

enum class OperandKind {
    Folder,  // a path, of a folder
    File,    // a path, of a file
    Name,    // a member's name as list shows it
};

struct Operand {
    std::string_view name;
    OperandKind kind;
    bool optional = false;
    bool repeated = false;  // the last operand only
};

struct CommandDefinition {
    Command command;
    std::string_view name;
    std::span<const Operand> operands;
    // The help text's lines, as wrapped there (a described text, shown in
    // the chosen language).
    const char* help;
};

// Where the help's usage lines and the manual page show an option: fir takes
// every option before or after the command alike.
enum class Placement { BeforeCommand, AfterCommand };

using CommandSet = unsigned;

constexpr CommandSet commandBit(Command command)
{
    return 1u << static_cast<unsigned>(command);
}

constexpr CommandSet kEveryCommand = commandBit(Command::Pack) | commandBit(Command::Unpack) |
                                     commandBit(Command::List) | commandBit(Command::Verify);

struct OptionDefinition {
    std::string_view shortName;  // empty when there is none
    std::string_view longName;
    // What it does: sets a flag of Options, takes a value into Options
    // (written --name=VALUE or --name VALUE), or asks for something instead
    // of a command.
    bool Options::*flag;
    void (*take)(Options&, const std::string& value);
    std::string_view value;  // the value's name in the help, "CODE"; empty for a flag
    Request request;
    CommandSet commands;  // the commands it goes with
    Placement placement;
    // The help's lines, as wrapped there; a "%1" in them stands for the
    // language codes there are.
    const char* help;
    // Shown in the help's usage lines, which stay within 80 columns; the
    // help's list of options and the manual page show every option.
    bool inUsageLine = true;
};

// The code of the language `asked` stands for ("EN", "en_US.UTF-8": "en").
std::string_view languageCode(const std::string& asked)
{
    const std::string_view code = text::knownLanguage(asked);
    if (code.empty())
        throw UsageError{
            fill(text::tr("unknown language '%1' (there are: %2)"), {name(escapeControls(asked)), text::languageList()})};
    return code;
}

// The language is chosen before the command line is read (chooseLanguage);
// here it is only kept.
void takeLanguage(Options& options, const std::string& asked)
{
    options.language = languageCode(asked);
}

// A Windows code page: a number from 1 to 65535.
void takeCodePage(Options& options, const std::string& number)
{
    const std::optional<int> value = host::codePageNumber(number);
    if (!value)
        throw UsageError{
            fill(text::tr("invalid code page '%1' (a number from 1 to 65535)"), {name(escapeControls(number))})};
    options.codePage = *value;
}

constexpr Operand kPackOperands[] = {{"FOLDER", OperandKind::Folder}, {"CONTAINER", OperandKind::File}};
constexpr Operand kUnpackOperands[] = {
    {"CONTAINER", OperandKind::File}, {"FOLDER", OperandKind::Folder}, {"NAME", OperandKind::Name, true, true}};
constexpr Operand kListOperands[] = {{"CONTAINER", OperandKind::File}};
constexpr Operand kVerifyOperands[] = {{"CONTAINER", OperandKind::File}, {"FOLDER", OperandKind::Folder, true}};

constexpr CommandDefinition kCommands[] = {
    {Command::Pack, "pack", kPackOperands,
     text::marked("write the files of FOLDER and of all its subfolders into\n"
                  "CONTAINER, each under its path in FOLDER (sub\\c.ini)")},
    {Command::Unpack, "unpack", kUnpackOperands,
     text::marked("recreate the files held in CONTAINER inside FOLDER, making it\n"
                  "and the subfolders they need; with NAMEs, only the members\n"
                  "stored under those paths (as list shows them; \"/\" or \"\\\"\n"
                  "between their steps)")},
    {Command::List, "list", kListOperands,
     text::marked("show each record of CONTAINER: size, kind, ident, file name;\n"
                  "a table with a header row on a terminal, else fixed columns")},
    {Command::Verify, "verify", kVerifyOperands,
     text::marked("read CONTAINER as unpack would, writing nothing: report damage,\n"
                  "every name unpack would refuse here or on Windows, every path\n"
                  "that would be a file and a folder at once, and every member\n"
                  "written twice (into a file an earlier member wrote); with FOLDER,\n"
                  "also whether a pack of FOLDER now would write exactly these bytes\n"
                  "(changed, record differs, only in container, only in folder, order\n"
                  "differs)")},
};

constexpr OptionDefinition kOptions[] = {
    {"-v", "--verbose", &Options::verbose, nullptr, "", Request::Command,
     commandBit(Command::Pack) | commandBit(Command::Unpack), Placement::BeforeCommand,
     text::marked("name each file as it is packed or unpacked,\n"
                  "and each empty folder a pack leaves out")},
    {"-k", "--keep-old-files", &Options::keepOldFiles, nullptr, "", Request::Command, commandBit(Command::Unpack),
     Placement::BeforeCommand,
     text::marked("keep every file that exists already; each is an error,\n"
                  "named, and the other members are still written")},
    {"", "--skip-old-files", &Options::skipOldFiles, nullptr, "", Request::Command, commandBit(Command::Unpack),
     Placement::BeforeCommand,
     text::marked("keep every file that exists already, without an error\n"
                  "(each named with -v)"),
     false},
    {"", "--keep-newer-files", &Options::keepNewerFiles, nullptr, "", Request::Command, commandBit(Command::Unpack),
     Placement::BeforeCommand,
     text::marked("keep the files that were changed after CONTAINER was\n"
                  "made, each named"),
     false},
    {"", "--no-sync", &Options::noSync, nullptr, "", Request::Command,
     commandBit(Command::Pack) | commandBit(Command::Unpack), Placement::BeforeCommand,
     text::marked("name files without waiting for them to reach the disk:\n"
                  "faster, but a crash or power cut can leave files empty\n"
                  "or cut short under their names")},
    {"", "--json", &Options::json, nullptr, "", Request::Command, commandBit(Command::List) | commandBit(Command::Verify),
     Placement::AfterCommand,
     text::marked("list: the records as a JSON array; verify: the\n"
                  "findings and a summary as one JSON object")},
    {"", "--dry-run", &Options::dryRun, nullptr, "", Request::Command, commandBit(Command::Pack),
     Placement::AfterCommand,
     text::marked("look at FOLDER as a pack does and report its problems,\n"
                  "writing nothing; say what CONTAINER would hold")},
    {"", "--language", nullptr, takeLanguage, "CODE", Request::Command, kEveryCommand, Placement::BeforeCommand,
     text::marked("show every text in language CODE (%1)\n"
                  "instead of the desktop's language")},
    {"", "--code-page", nullptr, takeCodePage, "N", Request::Command, kEveryCommand, Placement::BeforeCommand,
     text::marked("read stored names that are not UTF-8 in Windows\n"
                  "code page N (1251, 1252, ...); pack stores names in it")},
    {"-h", "--help", nullptr, nullptr, "", Request::Help, kEveryCommand, Placement::BeforeCommand,
     text::marked("show this help")},
    {"", "--version", nullptr, nullptr, "", Request::Version, kEveryCommand, Placement::BeforeCommand,
     text::marked("show the version")},
};

constexpr const char* kExitStatusHelp =
    text::marked("Exit status: 0 done, 1 stopped with a message of its own (damaged container,\n"
                 "short read or write, file too large), a file that is not a container, a NAME\n"
                 "not in the container, a member written twice by unpack, or verify found the\n"
                 "container would not unpack into an empty folder (or differs from what a pack\n"
                 "of FOLDER would write), 2 input/output or usage error (a path that does not\n"
                 "exist, output that cannot be written, a file unpack cannot write, found before\n"
                 "anything is written, or a file kept by --keep-old-files), 130 stopped by\n"
                 "Ctrl-C, 143 terminated.\n");

// Everything after this argument is an operand, never an option.
constexpr std::string_view kEndOfOptions = "--";

// The option `arg` is, a value option by its name before "=" (or alone,
// when its value is missing).
const OptionDefinition* findOption(std::string_view arg)
{
    const std::string_view named = arg.substr(0, arg.find('='));
    for (const OptionDefinition& option : kOptions) {
        if (!option.value.empty() ? named == option.longName
                                  : arg == option.longName || (!option.shortName.empty() && arg == option.shortName))
            return &option;
    }
    return nullptr;
}

bool takesValue(const OptionDefinition& option)
{
    return option.take != nullptr;
}

// "--language=CODE": an option as the help, the usage lines and the manual
// page write it.
std::string spelled(const OptionDefinition& option, std::string_view name)
{
    return std::string(name) + (takesValue(option) ? "=" + std::string(option.value) : "");
}

// An option written without its value: "--language" last, or "--language=".
UsageError missingValue(const OptionDefinition& option)
{
    return UsageError{text::trFormat("option '%1' needs a value", {option.longName})};
}

// One argument of the command line as the table reads it.
struct Argument {
    std::string_view written;                  // as given ("--language=en", "list")
    const OptionDefinition* option = nullptr;  // null: an operand, or an unknown option
    bool operand = false;
    // A value option's value: after "=", else the next argument, whatever it
    // looks like (as getopt takes it); none when the option is the last.
    std::optional<std::string> value;
};

// The arguments, "--" left out: every one after it is an operand.
std::vector<Argument> readArguments(int argc, char** argv)
{
    std::vector<Argument> read;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        Argument argument;
        argument.written = argv[i];
        const std::string_view arg = argument.written;
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            argument.operand = true;
        } else if (arg == kEndOfOptions) {
            optionsEnded = true;
            continue;
        } else if ((argument.option = findOption(arg)) != nullptr && takesValue(*argument.option)) {
            const std::size_t equals = arg.find('=');
            if (equals != std::string_view::npos)
                argument.value = std::string(arg.substr(equals + 1));
            else if (i + 1 < argc)
                argument.value = argv[++i];
        }
        read.push_back(std::move(argument));
    }
    return read;
}

// The value `argument` gives its option; an empty one is none.
const std::string& valueOf(const Argument& argument)
{
    if (!argument.value || argument.value->empty()) throw missingValue(*argument.option);
    return *argument.value;
}

// An option's help in the chosen language.
std::string optionHelp(const char* help)
{
    return text::format(text::tr(help), {text::languageList()});
}

const CommandDefinition* findCommand(std::string_view word)
{
    for (const CommandDefinition& command : kCommands)
        if (word == command.name) return &command;
    return nullptr;
}

bool goesWith(const OptionDefinition& option, Command command)
{
    return (option.commands & commandBit(command)) != 0;
}

// The name a synopsis gives the option: the short one where there is one.
std::string_view synopsisName(const OptionDefinition& option)
{
    return option.shortName.empty() ? option.longName : option.shortName;
}

// The options a command's synopsis shows at `placement`: those that go
// with some commands only, and where `everyValue` those that take a value
// as well (the manual page; the help's usage lines stay within 80 columns,
// its list of options names them). The requests (--help, --version) have a
// synopsis of their own.
std::vector<const OptionDefinition*> shownOptions(Command command, Placement placement, bool everyValue = false)
{
    std::vector<const OptionDefinition*> shown;
    for (const OptionDefinition& option : kOptions)
        if ((option.commands != kEveryCommand || (everyValue && takesValue(option))) && goesWith(option, command) &&
            option.placement == placement && option.request == Request::Command)
            shown.push_back(&option);
    return shown;
}

// "list and verify", "pack, unpack and list".
std::string commandNames(CommandSet commands)
{
    std::vector<std::string_view> names;
    for (const CommandDefinition& command : kCommands)
        if ((commands & commandBit(command.command)) != 0) names.push_back(command.name);
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == 0)
            out = names[i];
        else if (i + 1 == names.size())
            out = text::trFormat("%1 and %2", {out, names[i]});
        else
            out.append(", ").append(names[i]);
    }
    return out;
}

bool isPath(const Operand& operand)
{
    return operand.kind != OperandKind::Name;
}

std::string usageLine(const CommandDefinition& command)
{
    std::string line = "fir";
    for (const OptionDefinition* option : shownOptions(command.command, Placement::BeforeCommand))
        if (option->inUsageLine) line.append(" [").append(spelled(*option, synopsisName(*option))).append("]");
    line.append(" ").append(command.name);
    for (const OptionDefinition* option : shownOptions(command.command, Placement::AfterCommand))
        if (option->inUsageLine) line.append(" [").append(spelled(*option, synopsisName(*option))).append("]");
    for (const Operand& operand : command.operands) {
        line.append(operand.optional ? " [" : " ").append(operand.name);
        line.append(operand.repeated ? "..." : "").append(operand.optional ? "]" : "");
    }
    return line;
}

// Every name of every option that goes with one of `commands`, for the
// completion to offer: "-v --verbose --language= -h --help --version".
std::string optionWords(CommandSet commands)
{
    std::string words;
    for (const OptionDefinition& option : kOptions) {
        if ((option.commands & commands) == 0) continue;
        for (const std::string_view name : {option.shortName, option.longName})
            if (!name.empty()) words.append(words.empty() ? "" : " ").append(name).append(takesValue(option) ? "=" : "");
    }
    return words;
}

// A term and its description in two columns, the description's lines all
// starting in `column`.
std::string helpEntry(const std::string& term, std::string_view help, std::size_t column)
{
    std::string out = term + std::string(column - term.size(), ' ');
    for (std::size_t at = 0;;) {
        const std::size_t end = help.find('\n', at);
        out += std::string(help.substr(at, end - at)) + "\n";
        if (end == std::string_view::npos) return out;
        at = end + 1;
        out += std::string(column, ' ');
    }
}

// roff text: a "-" is a hyphen there, a minus sign is written "\-".
std::string roff(std::string_view text)
{
    std::string out;
    for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

} // namespace

Request requestOf(int argc, char** argv)
{
    for (const Argument& argument : readArguments(argc, argv))
        if (argument.option != nullptr && argument.option->request != Request::Command) return argument.option->request;
    return Request::Command;
}

void chooseLanguage(int argc, char** argv)
{
    text::chooseLanguage(text::languageFor(text::desktopLanguages()));
    const Argument* asked = nullptr;
    const std::vector<Argument> arguments = readArguments(argc, argv);
    for (const Argument& argument : arguments)
        if (argument.option != nullptr && argument.option->take == takeLanguage) asked = &argument;
    if (asked != nullptr) text::chooseLanguage(languageCode(valueOf(*asked)));
}

Options parseCommandLine(int argc, char** argv)
{
    Options options;
    // Each option as it was written, to name it as the user did.
    std::vector<std::pair<const OptionDefinition*, std::string>> given;
    for (const Argument& argument : readArguments(argc, argv)) {
        const OptionDefinition* option = argument.option;
        if (argument.operand) {
            options.words.emplace_back(argument.written);
            continue;
        }
        if (option == nullptr)
            throw UsageError{fill(text::tr("unknown option '%1'"), {name(escapeControls(argument.written))})};
        if (option->flag != nullptr) options.*(option->flag) = true;
        if (takesValue(*option)) option->take(options, valueOf(argument));
        given.emplace_back(option, takesValue(*option) ? option->longName : argument.written);
    }
    if (options.words.empty()) throw UsageError{text::tr("no command given")};
    // A mistyped command is named as such, not blamed on an option.
    const CommandDefinition* command = findCommand(options.words[0]);
    if (command == nullptr)
        throw UsageError{fill(text::tr("unknown command '%1'"), {name(escapeControls(options.words[0]))})};
    for (const auto& [option, spelling] : given) {
        if (option->commands == kEveryCommand || goesWith(*option, command->command)) continue;
        throw UsageError{text::trFormat("%1 goes with %2 only", {spelling, commandNames(option->commands)})};
    }
    options.command = command->command;
    if (options.keepOldFiles + options.skipOldFiles + options.keepNewerFiles > 1)
        throw UsageError{text::tr("choose one of --keep-old-files, --skip-old-files and --keep-newer-files")};

    const std::size_t count = options.words.size() - 1;
    const auto required = static_cast<std::size_t>(std::count_if(
        command->operands.begin(), command->operands.end(), [](const Operand& operand) { return !operand.optional; }));
    const bool repeated = !command->operands.empty() && command->operands.back().repeated;
    if (count < required || (!repeated && count > command->operands.size()))
        throw UsageError{text::tr("wrong number of arguments")};
    for (std::size_t i = 0; i < count; ++i) {
        const Operand& operand = command->operands[std::min(i, command->operands.size() - 1)];
        if (isPath(operand) && isBlank(options.words[i + 1])) throw UsageError{text::tr("a blank argument")};
    }
    return options;
}

std::string helpText()
{
    std::string out;
    const std::string usage = text::tr("Usage: ");
    for (const CommandDefinition& command : kCommands)
        out += (out.empty() ? usage : std::string(displayWidth(usage), ' ')) + usageLine(command) + "\n";
    out += "\n";

    std::size_t longestCommand = 0;
    for (const CommandDefinition& command : kCommands) longestCommand = std::max(longestCommand, command.name.size());
    for (const CommandDefinition& command : kCommands)
        out += helpEntry("  " + std::string(command.name), text::tr(command.help), 2 + longestCommand + 4);
    out += "\n";

    std::size_t longestOption = 0;
    for (const OptionDefinition& option : kOptions)
        longestOption = std::max(longestOption, spelled(option, option.longName).size());
    for (const OptionDefinition& option : kOptions) {
        const std::string shortName = option.shortName.empty() ? "    " : std::string(option.shortName) + ", ";
        out += helpEntry("  " + shortName + spelled(option, option.longName), optionHelp(option.help),
                         2 + 4 + longestOption + 2);
    }
    out += "\n";
    out += text::tr(kExitStatusHelp);
    return out;
}

std::string bashCompletion()
{
    std::string commandOptions;
    std::string operands;
    std::string commandWords;
    // The values an option's value is completed from: the language codes;
    // a code page is any number.
    std::string values;
    // A test in bash: "the word is an option that takes its value as the
    // next word".
    std::string valueOption;
    for (const OptionDefinition& option : kOptions) {
        if (!takesValue(option)) continue;
        valueOption.append(valueOption.empty() ? "" : " || ")
            .append("${words[i]} == ")
            .append(option.longName);
        std::string words;
        if (option.take == takeLanguage)
            for (const std::string_view code : text::languages()) words.append(words.empty() ? "" : " ").append(code);
        values += "        " + std::string(option.longName) + ") COMPREPLY=($(compgen -W \"" + words +
                  "\" -- \"$cur\")) ;;\n";
    }
    for (const CommandDefinition& command : kCommands) {
        const std::string name(command.name);
        commandWords.append(commandWords.empty() ? "" : " ").append(name);
        commandOptions += "        " + name + ") opts=\"" + optionWords(commandBit(command.command)) + "\" ;;\n";

        operands += "    " + name + ")\n        case $count in\n";
        for (std::size_t i = 0; i < command.operands.size(); ++i) {
            const Operand& operand = command.operands[i];
            if (!isPath(operand)) continue;
            const std::string completion = operand.kind == OperandKind::Folder ? "_filedir -d" : "_filedir";
            const std::string count = operand.repeated ? "*" : std::to_string(i);
            operands += "        " + count + ") " + completion + " ;;  # " + std::string(operand.name) + "\n";
        }
        operands += "        esac\n        ;;\n";
    }
    return "# bash completion for fir, written from fir's own table of commands and\n"
           "# options: the commands, the options the command on the line takes, then\n"
           "# folders and files where the command takes them.\n"
           "_fir()\n"
           "{\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "\n"
           "    # The command and the operands given so far, options and their\n"
           "    # values left out.\n"
           "    local i command=\"\" count=0 options_ended=\"\" value_of=\"\"\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        if [[ -n $value_of ]]; then\n"
           "            value_of=\"\"\n"
           "        elif [[ -z $options_ended && ${words[i]} == -- ]]; then\n"
           "            options_ended=1\n"
           "        elif [[ -z $options_ended && ( " +
           valueOption +
           " ) ]]; then\n"
           "            value_of=${words[i]}\n"
           "        elif [[ -n $options_ended || ${words[i]} != -* ]]; then\n"
           "            if [[ -z $command ]]; then command=${words[i]}; else count=$((count + 1)); fi\n"
           "        fi\n"
           "    done\n"
           "\n"
           "    # The value of --name=VALUE, or of --name VALUE.\n"
           "    [[ $split == true ]] && value_of=$prev\n"
           "    if [[ -n $value_of ]]; then\n"
           "        case $value_of in\n" +
           values +
           "        esac\n"
           "        return\n"
           "    fi\n"
           "\n"
           "    if [[ -z $options_ended && $cur == -* ]]; then\n"
           "        local opts\n"
           "        case $command in\n" +
           commandOptions + "        *) opts=\"" + optionWords(kEveryCommand) + "\" ;;\n" +
           "        esac\n"
           "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
           "        # An option that takes a value is completed up to its \"=\".\n"
           "        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n"
           "        return\n"
           "    fi\n"
           "\n"
           "    case $command in\n"
           "    \"\")\n"
           "        COMPREPLY=($(compgen -W \"" +
           commandWords + "\" -- \"$cur\"))\n" + "        ;;\n" + operands +
           "    esac\n"
           "} &&\n"
           "    complete -F _fir fir\n";
}

std::string manualPageSynopsis()
{
    std::string out;
    const auto options = [&](const CommandDefinition& command, Placement placement) {
        for (const OptionDefinition* option : shownOptions(command.command, placement, true)) {
            const std::string value = takesValue(*option) ? "=\\fI" + std::string(option->value) + "\\fR" : "";
            out += ".RB [ " + roff(synopsisName(*option)) + value + " ]\n";
        }
    };
    for (const CommandDefinition& command : kCommands) {
        out += ".B fir\n";
        options(command, Placement::BeforeCommand);
        out += ".B " + std::string(command.name) + "\n";
        options(command, Placement::AfterCommand);
        for (const Operand& operand : command.operands) {
            if (!operand.optional)
                out += ".I " + std::string(operand.name) + "\n";
            else
                out += ".RI [ " + std::string(operand.name) + (operand.repeated ? " ...]\n" : " ]\n");
        }
        out += ".br\n";
    }
    // The requests, each a form of its own: "--help | --version".
    std::string requests;
    for (const OptionDefinition& option : kOptions)
        if (option.request != Request::Command)
            requests += (requests.empty() ? "" : " \" | \" ") + roff(option.longName);
    out += ".B fir\n.BR " + requests + "\n";
    return out;
}

} // namespace dromlet::cli
