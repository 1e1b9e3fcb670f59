#pragma once

// Starting an outside program by name. The build picks the backend:
// launcher_posix.cpp or launcher_win32.cpp.

#include <string>
#include <string_view>
#include <vector>

namespace dromlet::host {

// Starts `program`, a bare name found by the system's usual search for
// programs, with `parameters` as its command-line text, in `folder` (the
// current folder when empty), and returns once it has started, without
// waiting for it. A program that cannot be started (missing, not a program,
// the folder gone) throws IoError with the host's reason: "File not found"
// for a missing program.
//
// Windows: the shell's "open" of the program, shown normally. POSIX: the
// program is looked up on PATH and started detached, with `parameters`
// split into arguments the way a Windows program splits its command line;
// "\" in `folder` counts as "/".
void openProgram(const std::string& program, const std::string& parameters, const std::string& folder);

// The bytes that end a folder's name in a path as the user writes it: "\"
// on Windows; "/" and "\" on POSIX hosts, where paths are written with "/".
std::string_view folderSeparators();

// Splits a command-line text into arguments by the rules of the Microsoft C
// runtime: blanks and tabs separate; double quotes group and are removed;
// backslashes are literal except in front of a double quote, where each
// pair gives one backslash and an odd one makes the quote literal; "" inside
// a quoted part gives a literal quote.
std::vector<std::string> splitCommandLine(const std::string& text);

// One argument as it must be written in a command-line text so that
// splitCommandLine gives it back whole: unchanged unless it is empty or holds
// a blank, a tab or a double quote; then in double quotes with the inner
// quotes and the backslashes in front of them escaped.
std::string quoteArgument(const std::string& argument);

} // namespace dromlet::host
