#pragma once

// The window's path texts use "\" as the separator on every host (on POSIX
// "/" too), so that the same folder text packs to the same bytes on Linux
// and on Windows. The work and the host layer take the host's own paths: the
// form turns its texts into them where it hands them over, and nowhere else.

#include <string>

namespace dromlet::form {

// The separator the window puts behind a folder text.
inline constexpr char kWindowSeparator = '\\';

// The host path the window's text `text` names: each "\" the host's
// separator ("/" on POSIX; on Windows the text as it stands). Byte for byte,
// so a place in one is the same place in the other.
std::string hostPath(std::string text);

} // namespace dromlet::form
