#pragma once

// Names between the program's 8-bit texts, which are in the system's ANSI
// code page as the container stores them, and the UTF-16 of the wide Windows
// calls every file is reached through. Windows only.
//
// A conversion either keeps a name exactly or says that it cannot: the code
// page's "best fit" (an "é" taken for "e") never happens, so a name never
// quietly stands for another file.

#include <optional>
#include <string>
#include <string_view>

namespace dromlet::host {

// `text` as UTF-16 when its bytes convert, and convert back to exactly the
// same bytes; nothing otherwise.
std::optional<std::wstring> exactWide(std::string_view text);

// A name from the system in the ANSI code page.
struct AnsiName {
    std::string text;  // each character the code page cannot hold as "?"
    bool exact = true; // false when any character could not be held
};
AnsiName ansiName(std::wstring_view text);

// `path` for the wide calls; nothing when it cannot name a file exactly:
// when it does not convert exactly, or holds "?" or "*" (past a leading
// "\\?\"), which no Windows file name holds, and which ansiName puts for a
// character the code page cannot hold.
std::optional<std::wstring> widePath(std::string_view path);

// `name` in the code page `codePage`, each character that is a control or a
// direction mark there (as host/name_display.h lists them) escaped as "\xHH"
// per byte of it; every other character's bytes kept. A character is a
// single byte, or a lead and a trail byte in a double-byte code page; the
// UTF-8 code page takes escapeControls' rules.
std::string escapeAnsiName(std::string_view name, unsigned codePage);

} // namespace dromlet::host
