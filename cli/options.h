#pragma once

// fir's commands and options, each defined once (options.cpp): the one table
// reads the command line and writes the help text, the bash completion and
// the synopsis of the manual page.

#include "cli/output.h"

#include <string>
#include <vector>

namespace dromlet::cli {

enum class Command { Pack, Unpack, List, Verify };

// A command line read by the table.
struct Options {
    Command command = Command::Pack;
    bool verbose = false;
    bool json = false;
    // unpack: what becomes of a file that holds a member's name already
    // (at most one of them; neither: it is replaced).
    bool keepOldFiles = false;    // -k, --keep-old-files: kept, an error
    bool skipOldFiles = false;    // --skip-old-files: kept
    bool keepNewerFiles = false;  // --keep-newer-files: kept when changed after the container
    // pack --dry-run: the look and the report of a pack, nothing written.
    bool dryRun = false;
    // --no-sync: outputs named without being flushed to the disk first.
    bool noSync = false;
    // --language's code ("en" for "en_US"; chooseLanguage has applied it),
    // empty without it.
    std::string language;
    // --code-page=N: the code page stored names are read and written in; 0
    // when not given.
    int codePage = 0;
    // The command's word, then its operands, as given.
    std::vector<std::string> words;
};

// A command line fir cannot take, in words that follow "fir: ", in the
// chosen language.
struct UsageError {
    Text text;
};

// What a command line asks of fir before any command: --help and --version
// answer wherever they stand before "--", whatever else the line holds.
enum class Request { Command, Help, Version };

Request requestOf(int argc, char** argv);

// Chooses the language of everything fir shows, before anything is shown:
// --language=CODE or --language CODE wherever it stands before "--" (the
// last one given; CODE in any letter case, or a locale name such as
// en_US.UTF-8), else the desktop's (text::desktopLanguages). Throws
// UsageError, with the desktop's language chosen, for a code there are no
// texts for or a missing one.
void chooseLanguage(int argc, char** argv);

// The command, its operands and its options; an option that takes a value
// takes it after "=" or as the next argument, whatever that looks like
// ("--code-page -1" gives "-1"). Throws UsageError for an
// unknown option, a missing or unknown command, an option the command does
// not take, an option without its value or a code page that is not a
// number, a wrong number of operands, or a blank path.
Options parseCommandLine(int argc, char** argv);

// What --help prints.
std::string helpText();

// A bash completion script for fir: the commands, the options the command
// on the line takes, then folders and files where the command takes them.
std::string bashCompletion();

// The lines of a manual page's SYNOPSIS section (roff), one form of the
// command line for each command, then --help and --version.
std::string manualPageSynopsis();

} // namespace dromlet::cli
