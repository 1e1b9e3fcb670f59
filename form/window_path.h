#pragma once

// The window's path texts use "\" as the separator on every host (on POSIX
// "/" too), so that the same folder text packs to the same bytes on Linux
// and on Windows. The work and the host layer take the host's own paths: the
// form turns its texts into them where it hands them over, and nowhere else.

#include <optional>
#include <string>

namespace dromlet::form {

// The separator the window puts behind a folder text.
inline constexpr char kWindowSeparator = '\\';

// The host path the window's text `text` names: each "\" the host's
// separator ("/" on POSIX; on Windows the text as it stands). Byte for byte,
// so a place in one is the same place in the other.
std::string hostPath(std::string text);

// Where the window's work goes beside what it was given, for a path text
// that names a folder or file in full; "\" and "/" both separate its steps.
//
// The container a pack of `folder` writes: the folder's name followed by
// ".fir", in the folder that holds it ("C:\fw" gives "C:\fw.fir"). Nothing
// for a folder with none above it: "/", a drive ("C:\", "C:") or a share
// ("\\server\share").
std::optional<std::string> containerBeside(const std::string& folder);
// The folder an unpack of `container` makes beside it, named after it: its
// name without the extension, followed by "\" ("C:\out\box.fir" gives
// "C:\out\box\"). A name without an extension to leave out would name
// the container itself: ".unpacked" follows it instead ("box" gives
// "box.unpacked\").
std::string folderBeside(const std::string& container);
// `path` without the separators it ends with.
std::string withoutEndSeparators(std::string path);

} // namespace dromlet::form
