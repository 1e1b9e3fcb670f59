#pragma once

// How the paths a program hands the host layer separate their steps.
//
// The window's edits, and so the paths the engine is given by it, use "\" as
// the separator on every host (on POSIX "/" too): the same folder text packs
// to the same bytes on Linux and on Windows. `fir`'s arguments are the host's
// own paths: on POSIX "\" is an ordinary character of a file name there.

namespace dromlet::host {

enum class PathSyntax {
    System,  // "\" separates (and "/" on POSIX); the default
    Host,    // the host's own: on POSIX only "/" separates
};

// Chosen once at start-up, before any path is handed over.
void usePathSyntax(PathSyntax syntax);
PathSyntax pathSyntax();

// The separator put behind a folder text and between a folder and the names
// in it: "\" in system texts, the host's own in host paths.
char folderSeparator();

} // namespace dromlet::host
