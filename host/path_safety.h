#pragma once

// Whether a name that comes from outside, such as a member name read from a
// container, may be written as a file, and if not, why; and which names land
// in one file. Text rules only, so each of them can be tried on any host.
// "\" and "/" both count as separators.

#include <optional>
#include <string>
#include <string_view>

namespace dromlet::host {

enum class NameRefusal {
    Empty,              // no name at all
    TrailingSeparator,  // ends in a separator: names a folder, no file
    ParentStep,         // a ".." step leads out of the folder
    CurrentStep,        // a "." step names the folder it stands in, not a file or folder of its own
    DrivePrefix,        // starts with a drive such as "C:", which leaves the folder
    Stream,             // a ":" that Windows takes as a data stream of another file
    DeviceName,         // a step that Windows sends to a device (CON, NUL, COM1, CONIN$, ...)
    ReservedCharacter,  // a step holding < > " | ? * or a byte 1-31, which Windows refuses in a name
    DotsOnly,           // a step of dots only ("..."), which Windows takes for no name at all
    FolderNameEnd,      // a folder step ending in a blank, or in a dot once Windows has dropped one, which
                        // Windows cannot make
    UndefinedByte,      // a stored name holding a byte its code page does not define as a character
                        // (host/name_codec.h): it names no file on any host
};

enum class NameRules {
    // What every host refuses: an empty name, a trailing separator, a ".."
    // or "." step. Elsewhere than on Windows the other names are ordinary
    // files.
    Portable,
    // The portable rules, and the names that Windows refuses or takes to
    // something other than a file in the folder: a drive prefix; in any
    // step a ":", a reserved character, dots only, or a device name whatever
    // extension, blanks or dots follow it ("NUL.txt", "con .log", "AUX.",
    // "CONIN$", "COM¹").
    Windows,
};

// The rules of the host this program runs on: Windows' on Windows, the
// portable ones elsewhere.
NameRules hostNameRules();

// Why `name`, taken relative to a folder, must not be written inside it
// under `rules`; nothing when it may. Unpack and verify both ask this one
// function.
std::optional<NameRefusal> relativeNameRefusal(std::string_view name, NameRules rules);

// Why Windows would not write a file on disk for the full path `path`: a
// device name in any step, or a ":" past the path's drive ("C:" or "\\?\C:").
// Other steps of the path, ".." included, are the caller's own choice.
std::optional<NameRefusal> windowsPathRefusal(std::string_view path);

// The form of a stored name under which Windows would find its file: two
// names with the same key are one file there. Letters compare as capitals
// (beyond ASCII too where the name is valid UTF-8: every letter of the BMP
// that the system's upcase table gives a capital, by that table's rule that
// the mapping goes both ways, so the final sigma or the dotless i is its own
// capital), and trailing dots and blanks are dropped, as Windows drops them
// from a file name.
std::string windowsNameKey(std::string_view name);

// The capital Windows compares a letter as (windowsNameKey's table); any
// other character as itself.
char32_t windowsCapital(char32_t character);

// The file that `name`, taken relative to a folder and allowed by `rules`,
// lands in: two names with the same key are written into one file. Steps
// are joined by "/", empty steps dropped; under the Windows rules each step
// is taken by windowsNameKey.
std::string landingKey(std::string_view name, NameRules rules);

// As landingKey, by this host's own comparison of names: on Windows the
// system's case-insensitive comparison of the names (UTF-8, as every name is
// held), elsewhere the bytes.
std::string hostLandingKey(std::string_view name);

} // namespace dromlet::host
