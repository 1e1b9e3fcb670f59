#pragma once

// Starting an outside program by name. The build picks the backend:
// launcher_posix.cpp or launcher_win32.cpp. The command-line rules both use
// are in command_line.h.

#include <string>

namespace dromlet::host {

// Starts `program`, a bare name found by the system's usual search for
// programs, with `parameters` as its command-line text, in `folder` (the
// current folder when empty), and returns once it has started, without
// waiting for it. A program that cannot be started (missing, not a program,
// the folder gone) throws IoError with the host's reason: "File not found"
// for a missing program.
//
// Windows: the program is looked for in the folder this program was
// started from, this program's own folder, the system folders and the
// folders of PATH, in that order, never in `folder` for being `folder`; the
// one found is started by its full path with the shell's "open", shown
// normally. POSIX: the program is looked up on PATH and started detached,
// with `parameters` split into arguments the way a Windows program splits
// its command line.
void openProgram(const std::string& program, const std::string& parameters, const std::string& folder);

} // namespace dromlet::host
