#pragma once

// Names as they are shown, on a terminal or in a window: every character
// that would act rather than show itself is made visible as "\xHH" per byte
// of it, so a name can neither reach a terminal as a command nor show in
// another order or on several lines. The name itself (stored, written,
// packed) is never changed: only its shown text.
//
// What is escaped: C0 (below 0x20), DEL, C1 (U+0080 to U+009F), the
// controls of the direction text is shown in (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069), which would show a name reversed or
// move the text around it, and the line and paragraph separators (U+2028,
// U+2029), which would break it.

#include <cstddef>
#include <string>
#include <string_view>

namespace dromlet::host {

// Whether the character is one of those above.
bool isHiddenCharacter(char32_t character);

// `text` taken as UTF-8, each character above escaped byte by byte; a lone
// byte 0x80 to 0x9F that is not part of valid UTF-8 is escaped as well, as an
// 8-bit terminal would obey it. Every other byte stays as it is, so a name
// in the terminal's own encoding reads as it should.
std::string escapeControls(std::string_view text);

// A name as the programs hold it, UTF-8 on every host (a stored name read
// through host/name_codec.h first), escaped as escapeControls does.
std::string escapeName(std::string_view name);

} // namespace dromlet::host
