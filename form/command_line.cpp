#include "form/command_line.h"

namespace dromlet::form {

CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool userConfigOption)
{
    CommandLine line;
    const auto fail = [&line](std::string error) {
        line.action = CommandLine::Action::Error;
        line.error = std::move(error);
        return line;
    };
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (options && argument == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (options && userConfigOption && argument == "--user-config") {
            line.userConfig = true;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            line.unknownOption = argument;
            return fail("unknown option '" + argument + "'");
        } else if (line.container >= 0) {
            return fail("more than one container given");
        } else {
            line.container = static_cast<int>(i);
        }
    }
    return line;
}

std::string usage(std::string_view userConfigFolder)
{
    const bool userConfig = !userConfigFolder.empty();
    std::string text = userConfig ? "Usage: dromlet [--user-config] [--] [CONTAINER]\n"
                                  : "Usage: dromlet [--] [CONTAINER]\n";
    text += "\n"
            "Opens the window. With CONTAINER, the window starts in UnPack mode with\n"
            "CONTAINER in \"Fir-File\" and lists its members. After \"--\" an argument\n"
            "is a container's path even where it begins with \"-\".\n"
            "\n";
    if (userConfig) {
        text += "      --user-config  keep config.txt in the user's own folder,\n"
                "                     ";
        text += userConfigFolder;
        text += ",\n"
                "                     instead of the current folder\n";
    }
    text += "  -h, --help         show this help\n"
            "      --version      show the version\n";
    return text;
}

std::string versionLine(const std::string& version)
{
    return "dromlet (Dromlet) " + version + "\n";
}

} // namespace dromlet::form
