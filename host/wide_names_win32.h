#pragma once

// Names between the program's 8-bit texts, which are UTF-8 on Windows as on
// every host, and the UTF-16 of the wide Windows calls every file is reached
// through. Windows only. (The bytes a container stores for a name are
// another matter: host/name_codec.h.)
//
// A conversion either keeps a name exactly or says that it cannot: UTF-16
// that is not well formed (a lone surrogate, which Windows allows in a file
// name) has no UTF-8, and such a name never quietly stands for another file.

#include <optional>
#include <string>
#include <string_view>

namespace dromlet::host {

// `text`, UTF-8, as UTF-16 when it is well-formed UTF-8; nothing otherwise.
std::optional<std::wstring> exactWide(std::string_view text);

// `text`, UTF-8, as UTF-16 for showing it: each byte that is not part of
// well-formed UTF-8 as U+FFFD. Never for naming a file (exactWide is).
std::wstring shownWide(std::string_view text);

// A name from the system as UTF-8.
struct NarrowName {
    std::string text;  // each lone surrogate as "?"
    bool exact = true; // false when any could not be held
};
NarrowName narrowName(std::wstring_view text);

// `path` for the wide calls; nothing when it cannot name a file exactly:
// when it is not well-formed UTF-8, or holds "?" or "*" (past a leading
// "\\?\"), which no Windows file name holds, and which narrowName puts for a
// character it cannot hold.
std::optional<std::wstring> widePath(std::string_view path);

// A step of a path as Windows takes it: a last step loses its trailing dots
// and blanks, an earlier one a single trailing dot.
std::wstring trimmedWindowsStep(std::wstring step, bool last);

} // namespace dromlet::host
