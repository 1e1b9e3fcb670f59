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
// move the text around it, the line and paragraph separators (U+2028,
// U+2029), which would break it, and the characters that show nothing at all
// (isInvisibleCharacter), which would make two names look alike.

#include <cstddef>
#include <string>
#include <string_view>

namespace dromlet::host {

// Whether the character is a control, a direction control or a line or
// paragraph separator, as above. (JSON output escapes these, and only these,
// as "\uXXXX".)
bool isHiddenCharacter(char32_t character);

// Whether the character is one that shows nothing: the default-ignorable
// code points of Unicode (the soft hyphen U+00AD, the grapheme joiner U+034F,
// the Hangul fillers U+115F, U+1160, U+3164 and U+FFA0, the Khmer inherent
// vowels U+17B4 and U+17B5, the Mongolian vowel separator U+180E, the
// zero-width space, joiners and marks U+200B to U+200F, the word joiner and
// the invisible operators and format controls U+2060 to U+206F, the byte
// order mark U+FEFF, the tag characters U+E0000 to U+E007F, and U+FFF0 to
// U+FFF8, U+1BCA0 to U+1BCA3, U+1D173 to U+1D17A and U+E0080 to U+E0FFF) but
// the variation selectors (U+180B to U+180D, U+180F, U+FE00 to U+FE0F,
// U+E0100 to U+E01EF), which choose a form of the character before them and
// belong to ordinary text (emoji, ideographs, Mongolian).
bool isInvisibleCharacter(char32_t character);

// `text` taken as UTF-8, each character above escaped byte by byte; a lone
// byte 0x80 to 0x9F that is not part of valid UTF-8 is escaped as well, as an
// 8-bit terminal would obey it. Every other byte stays as it is, so a name
// in the terminal's own encoding reads as it should.
std::string escapeControls(std::string_view text);

// A name as the programs hold it, UTF-8 on every host (a stored name read
// through host/name_codec.h first), escaped as escapeControls does.
std::string escapeName(std::string_view name);

} // namespace dromlet::host
