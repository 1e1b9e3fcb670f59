#include "cli/options.h"

#include "cli/text_format.h"
#include "container/start_action.h"

#include <algorithm>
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
    // The help text's lines, as wrapped there.
    std::string_view help;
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
    // What it does: sets a flag of Options, or asks for something instead
    // of a command.
    bool Options::*flag;
    Request request;
    CommandSet commands;  // the commands it goes with
    Placement placement;
    std::string_view help;
};

constexpr Operand kPackOperands[] = {{"FOLDER", OperandKind::Folder}, {"CONTAINER", OperandKind::File}};
constexpr Operand kUnpackOperands[] = {
    {"CONTAINER", OperandKind::File}, {"FOLDER", OperandKind::Folder}, {"NAME", OperandKind::Name, true, true}};
constexpr Operand kListOperands[] = {{"CONTAINER", OperandKind::File}};
constexpr Operand kVerifyOperands[] = {{"CONTAINER", OperandKind::File}, {"FOLDER", OperandKind::Folder, true}};

constexpr CommandDefinition kCommands[] = {
    {Command::Pack, "pack", kPackOperands,
     "write the files of FOLDER and of all its subfolders into\n"
     "CONTAINER, each under its path in FOLDER (sub\\c.ini)"},
    {Command::Unpack, "unpack", kUnpackOperands,
     "recreate the files held in CONTAINER inside FOLDER, making it\n"
     "and the subfolders they need; with NAMEs, only the members\n"
     "stored under those paths (as list shows them; \"/\" or \"\\\"\n"
     "between their steps)"},
    {Command::List, "list", kListOperands,
     "show each record of CONTAINER: size, kind, ident, file name;\n"
     "a table with a header row on a terminal, else fixed columns"},
    {Command::Verify, "verify", kVerifyOperands,
     "read CONTAINER as unpack would, writing nothing: report damage,\n"
     "every name unpack would refuse here or on Windows, every path\n"
     "that would be a file and a folder at once, and every member\n"
     "written twice (into a file an earlier member wrote); with FOLDER,\n"
     "also whether a pack of FOLDER now would write exactly these bytes\n"
     "(changed, record differs, only in container, only in folder, order\n"
     "differs)"},
};

constexpr OptionDefinition kOptions[] = {
    {"-v", "--verbose", &Options::verbose, Request::Command, commandBit(Command::Pack) | commandBit(Command::Unpack),
     Placement::BeforeCommand, "name each file as it is packed or unpacked,\n"
     "and each empty folder a pack leaves out"},
    {"", "--json", &Options::json, Request::Command, commandBit(Command::List) | commandBit(Command::Verify),
     Placement::AfterCommand,
     "list: the records as a JSON array; verify: the findings\n"
     "and a summary as one JSON object"},
    {"-h", "--help", nullptr, Request::Help, kEveryCommand, Placement::BeforeCommand, "show this help"},
    {"", "--version", nullptr, Request::Version, kEveryCommand, Placement::BeforeCommand, "show the version"},
};

constexpr std::string_view kExitStatusHelp =
    "Exit status: 0 done, 1 stopped with a message of its own (damaged container,\n"
    "short read or write, file too large), a file that is not a container, a NAME\n"
    "not in the container, a member written twice by unpack, or verify found the\n"
    "container would not unpack into an empty folder (or differs from what a pack\n"
    "of FOLDER would write), 2 input/output or usage error (a path that does not\n"
    "exist, or output that cannot be written), 130 stopped by Ctrl-C, 143\n"
    "terminated.\n";

// Everything after this argument is an operand, never an option.
constexpr std::string_view kEndOfOptions = "--";

const OptionDefinition* findOption(std::string_view arg)
{
    for (const OptionDefinition& option : kOptions)
        if (arg == option.longName || (!option.shortName.empty() && arg == option.shortName)) return &option;
    return nullptr;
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
// with some commands only.
std::vector<const OptionDefinition*> shownOptions(Command command, Placement placement)
{
    std::vector<const OptionDefinition*> shown;
    for (const OptionDefinition& option : kOptions)
        if (option.commands != kEveryCommand && goesWith(option, command) && option.placement == placement)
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
        if (i != 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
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
        line.append(" [").append(synopsisName(*option)).append("]");
    line.append(" ").append(command.name);
    for (const OptionDefinition* option : shownOptions(command.command, Placement::AfterCommand))
        line.append(" [").append(synopsisName(*option)).append("]");
    for (const Operand& operand : command.operands) {
        line.append(operand.optional ? " [" : " ").append(operand.name);
        line.append(operand.repeated ? "..." : "").append(operand.optional ? "]" : "");
    }
    return line;
}

// Every name of every option that goes with one of `commands`, for the
// completion to offer: "-v --verbose -h --help --version".
std::string optionWords(CommandSet commands)
{
    std::string words;
    for (const OptionDefinition& option : kOptions) {
        if ((option.commands & commands) == 0) continue;
        for (const std::string_view name : {option.shortName, option.longName})
            if (!name.empty()) words.append(words.empty() ? "" : " ").append(name);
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
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == kEndOfOptions) break;
        const OptionDefinition* option = findOption(argv[i]);
        if (option != nullptr && option->request != Request::Command) return option->request;
    }
    return Request::Command;
}

Options parseCommandLine(int argc, char** argv)
{
    Options options;
    // Each option as it was written, to name it as the user did.
    std::vector<std::pair<const OptionDefinition*, std::string>> given;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.words.push_back(arg);
        } else if (arg == kEndOfOptions) {
            optionsEnded = true;
        } else if (const OptionDefinition* option = findOption(arg)) {
            if (option->flag != nullptr) options.*(option->flag) = true;
            given.emplace_back(option, arg);
        } else {
            throw UsageError{"unknown option " + name(escapeControls(arg))};
        }
    }
    if (options.words.empty()) throw UsageError{"no command given"};
    // A mistyped command is named as such, not blamed on an option.
    const CommandDefinition* command = findCommand(options.words[0]);
    if (command == nullptr) throw UsageError{"unknown command " + name(escapeControls(options.words[0]))};
    for (const auto& [option, spelling] : given) {
        if (option->commands == kEveryCommand || goesWith(*option, command->command)) continue;
        throw UsageError{spelling + " goes with " + commandNames(option->commands) + " only"};
    }
    options.command = command->command;

    const std::size_t count = options.words.size() - 1;
    const auto required = static_cast<std::size_t>(std::count_if(
        command->operands.begin(), command->operands.end(), [](const Operand& operand) { return !operand.optional; }));
    const bool repeated = !command->operands.empty() && command->operands.back().repeated;
    if (count < required || (!repeated && count > command->operands.size()))
        throw UsageError{"wrong number of arguments"};
    for (std::size_t i = 0; i < count; ++i) {
        const Operand& operand = command->operands[std::min(i, command->operands.size() - 1)];
        if (isPath(operand) && isBlank(options.words[i + 1])) throw UsageError{"a blank argument"};
    }
    return options;
}

std::string helpText()
{
    std::string out;
    for (const CommandDefinition& command : kCommands)
        out += (out.empty() ? "Usage: " : "       ") + usageLine(command) + "\n";
    out += "\n";

    std::size_t longestCommand = 0;
    for (const CommandDefinition& command : kCommands) longestCommand = std::max(longestCommand, command.name.size());
    for (const CommandDefinition& command : kCommands)
        out += helpEntry("  " + std::string(command.name), command.help, 2 + longestCommand + 4);
    out += "\n";

    std::size_t longestOption = 0;
    for (const OptionDefinition& option : kOptions) longestOption = std::max(longestOption, option.longName.size());
    for (const OptionDefinition& option : kOptions) {
        const std::string shortName = option.shortName.empty() ? "    " : std::string(option.shortName) + ", ";
        out += helpEntry("  " + shortName + std::string(option.longName), option.help, 2 + 4 + longestOption + 2);
    }
    out += "\n";
    out += kExitStatusHelp;
    return out;
}

std::string bashCompletion()
{
    std::string commandOptions;
    std::string operands;
    std::string commandWords;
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
           "    local cur prev words cword\n"
           "    _init_completion || return\n"
           "\n"
           "    # The command and the operands given so far, options left out.\n"
           "    local i command=\"\" count=0 options_ended=\"\"\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        if [[ -z $options_ended && ${words[i]} == -- ]]; then\n"
           "            options_ended=1\n"
           "        elif [[ -n $options_ended || ${words[i]} != -* ]]; then\n"
           "            if [[ -z $command ]]; then command=${words[i]}; else count=$((count + 1)); fi\n"
           "        fi\n"
           "    done\n"
           "\n"
           "    if [[ -z $options_ended && $cur == -* ]]; then\n"
           "        local opts\n"
           "        case $command in\n" +
           commandOptions + "        *) opts=\"" + optionWords(kEveryCommand) + "\" ;;\n" +
           "        esac\n"
           "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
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
        for (const OptionDefinition* option : shownOptions(command.command, placement))
            out += ".RB [ " + roff(synopsisName(*option)) + " ]\n";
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
