#pragma once

// How the host's paths separate their steps. Every path the host layer is
// given is the host's own: on POSIX only "/" separates, and "\" is an
// ordinary character of a file name there. The window's texts, which use
// "\" on every host, are turned into host paths by the window itself.

namespace dromlet::host {

// The separator between a folder and the names in it: "/" on POSIX, "\" on
// Windows.
char folderSeparator();

} // namespace dromlet::host
