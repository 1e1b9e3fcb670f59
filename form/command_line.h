#pragma once

// The window program's command line: `dromlet [--user-config] [--] [CONTAINER]`,
// `--help` and `--version`. Both front ends read it the same way.

#include <string>
#include <string_view>
#include <vector>

namespace dromlet::form {

struct CommandLine {
    enum class Action {
        Open,     // open the window
        Help,     // print usage() and end
        Version,  // print the version and end
        Error,    // print `error` and the hint on standard error, end with 2
    };
    Action action = Action::Open;
    bool userConfig = false;  // --user-config was given
    int container = -1;       // the index of the container's argument; -1: none
    std::string error;
    std::string unknownOption;  // the option that made the error, if one did
};

// `arguments` without the program's name. "--" ends the options: every
// argument after it is a container's path, whatever it looks like. One
// argument that is not an option names a container. --user-config is an
// option only where `userConfigOption` says so.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool userConfigOption);

// The help text, and the line --version prints. `userConfigFolder` tells
// where --user-config keeps config.txt; empty where there is no such option.
std::string usage(std::string_view userConfigFolder);
std::string versionLine(const std::string& version);
inline constexpr const char* kTryHelp = "Try 'dromlet --help' for more information.\n";

} // namespace dromlet::form
