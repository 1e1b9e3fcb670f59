#pragma once

// Whether a name that comes from outside, such as a member name read from a
// container, may be written as a file, and if not, why. Text rules only, the
// same on every host, so each of them can be tried anywhere. "\" and "/" both
// count as separators.

#include <optional>
#include <string>
#include <string_view>

namespace dromlet::host {

enum class NameRefusal {
    Empty,              // no name at all
    TrailingSeparator,  // ends in a separator: names a folder, no file
    ParentStep,         // a ".." step leads out of the folder
    DrivePrefix,        // starts with a drive such as "C:", which leaves the folder
    Stream,             // a ":" that Windows takes as a data stream of another file
    DeviceName,         // a step that Windows sends to a device (CON, NUL, COM1, ...)
};

enum class NameRules {
    // What every host refuses: an empty name, a trailing separator, a ".."
    // step. Elsewhere than on Windows the other names are ordinary files.
    Portable,
    // The portable rules, and the names that Windows takes to something
    // other than a file in the folder: a drive prefix, a ":" and a device
    // name in any step, whatever extension, blanks or dots follow it
    // ("NUL.txt", "con .log", "AUX.").
    Windows,
};

// Why `name`, taken relative to a folder, must not be written inside it;
// nothing when it may.
std::optional<NameRefusal> relativeNameRefusal(std::string_view name, NameRules rules);

// Why Windows would not write a file on disk for the full path `path`: a
// device name in any step, or a ":" past the path's drive ("C:" or "\\?\C:").
// Other steps of the path, ".." included, are the caller's own choice.
std::optional<NameRefusal> windowsPathRefusal(std::string_view path);

// The form of a stored name under which Windows would find its file: two
// names with the same key are one file there. Letters compare as capitals
// (beyond ASCII too where the name is valid UTF-8: Latin, Greek, Cyrillic,
// Armenian and the full-width letters), and trailing dots and blanks are
// dropped, as Windows drops them from a file name.
std::string windowsNameKey(std::string_view name);

} // namespace dromlet::host
