#pragma once

// The window program's command line: `dromlet [--user-config]
// [--language=CODE] [--code-page=N] [--] [CONTAINER]`, `--pack FOLDER` and
// `--unpack CONTAINER`, `--help` and `--version`. Both front ends read it
// the same way.

#include <cstddef>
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
    // One piece of work the window does before the program ends: --pack
    // FOLDER packs FOLDER into a container beside it, --unpack CONTAINER
    // unpacks CONTAINER into a folder beside it.
    enum class Work { None, Pack, Unpack };
    Action action = Action::Open;
    bool userConfig = false;  // --user-config was given, or is implied by --pack or --unpack
    int container = -1;       // the index of the container's argument; -1: none
    Work work = Work::None;
    // The work's path: in the argument of this index, from this byte on
    // (after "--pack=" where it was given so, else 0).
    int workArgument = -1;
    std::size_t workPathAt = 0;
    std::string language;     // --language's code; empty: not given
    int codePage = 0;         // --code-page's number; 0: not given
    std::string error;        // in the chosen language
    std::string unknownOption;  // the option that made the error, if one did
};

// Chooses the language of every text the program shows from here on:
// --language=CODE among `arguments` (as parseCommandLine takes them) where
// CODE is one there are texts for, else the one the user's desktop asks
// for. Called first, before anything is shown: a CODE there are no texts
// for is then refused by parseCommandLine, in the desktop's language.
void chooseLanguage(const std::vector<std::string>& arguments);

// `arguments` without the program's name. "--" ends the options: every
// argument after it is a container's path, whatever it looks like. One
// argument that is not an option names a container. --user-config is an
// option only where `userConfigOption` says so. --language and --code-page
// take their value after "=" or as the next argument, whatever it looks
// like; the language as a code in any letter case or a locale name
// ("en_US.UTF-8"), kept as its code ("en"). So do --pack and --unpack,
// which keep the settings in the user's own folder as --user-config does;
// one of them at most, and no CONTAINER beside it.
//
// With `toolkitOptionsLeft` the toolkit has not yet taken its own options
// out of `arguments`: an unknown option of the short form ("-style") is then
// let through (kept in `unknownOption`), and so is a second container after
// it (which may be its value), while every other error is told, so that
// none waits for the toolkit to start.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool userConfigOption,
                             bool toolkitOptionsLeft = false);

// Chooses the code page names are read and packed in, for the rest of the
// run: the one --code-page gave, else the host's. A code page the host
// cannot convert turns `line` into an error. Called once the line is read,
// before anything else is shown.
void chooseNameCodePage(CommandLine& line);

// The help text, and the line --version prints. `userConfigFolder` tells
// where --user-config keeps config.txt; empty where there is no such option.
std::string usage(std::string_view userConfigFolder);
std::string versionLine(const std::string& version);
// The hint under an error, in the chosen language.
std::string tryHelp();

} // namespace dromlet::form
