#pragma once

#include "cli/output.h"
#include "container/pack_problem.h"
#include "host/name_display.h"
#include "host/path_syntax.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dromlet::cli {

// A field for a terminal line: every control character, direction control
// and line separator made visible as "\xHH" per byte (host/name_display.h).
using host::escapeControls;

// A field for a table on a terminal: as escapeControls, and each byte that is
// not part of valid UTF-8 escaped as well, so that what is shown can be
// measured by displayWidth.
std::string escapeForTable(std::string_view text);

// The columns a terminal gives `text`, taken as UTF-8: a wide East Asian
// character or emoji two, a combining mark or zero-width character none,
// every other character one, as wcwidth counts them. A byte that is not part
// of valid UTF-8 counts one.
std::size_t displayWidth(std::string_view text);

// A JSON string literal, quotes included. Valid UTF-8 passes through, the
// characters escapeControls escapes given as "\uXXXX" (or JSON's own short
// escapes); a byte that is not part of valid UTF-8 is read as Latin-1, so the
// output is always valid JSON.
std::string jsonString(std::string_view text);

// A JSON member `"key": "value"`; when `value` is not valid UTF-8 it is
// followed by `"keyBytes": "HEX"`, its bytes in lowercase hex, so that such a
// name can be told apart from a valid one and recovered exactly.
std::string jsonMember(std::string_view key, std::string_view value);

// A JSON member for a name a container stores as `stored`: `"key": "NAME"`
// with the name it stands for as it is shown (host::shownStoredName); where
// `stored` is not valid UTF-8 (a code page's text) followed by
// `"keyBytes": "HEX"`, the stored bytes in lowercase hex.
std::string jsonStoredName(std::string_view key, std::string_view stored);

// `pattern` (a text tr() gave) with each "%1", "%2", ... replaced by args[0],
// args[1], ... and "%%" by "%", as text::format does, keeping which parts are
// names.
Text fill(std::string_view pattern, std::initializer_list<Text> args);

// A problem of a pack's tree in words, in the chosen language, its names
// escaped and marked as names.
Text problemLine(const PackProblem& problem);

// A count of bytes in words: "1 byte", "0 bytes", "1536 bytes".
std::string byteCount(std::uint64_t bytes);

// A size for people: byteCount below 1 KiB, else "1.5 KiB", "630.0 MiB",
// "1.4 GiB" and so on.
std::string sizeText(std::uint64_t bytes);

// A path as the user would write it: the engine joins names to a folder with
// a second `separator` ("fw\\boot.img", "fw//boot.img"), which is dropped. A
// leading pair (a network name) stays.
std::string displayPath(std::string_view path, char separator = host::folderSeparator());

} // namespace dromlet::cli
