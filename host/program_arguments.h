#pragma once

// A command-line program's arguments as the program holds every text: UTF-8.

#include <string>
#include <vector>

namespace dromlet::host {

// The arguments after the program's name: on Windows read from the wide
// command line (the `argv` of the C runtime is in the ANSI code page, where
// a name it cannot hold is lost), each character UTF-8 cannot hold (a lone
// surrogate) as "?"; elsewhere `argv` as it is.
std::vector<std::string> programArguments(int argc, char** argv);

} // namespace dromlet::host
