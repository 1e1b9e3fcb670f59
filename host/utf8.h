#pragma once

// Reading text as UTF-8: names from the file system and from containers are
// bytes, which are UTF-8 on most hosts but need not be.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dromlet::host {

// One character of UTF-8 text: its code point and the bytes it takes.
struct Utf8Character {
    char32_t code;
    std::size_t length;
};

// The character whose bytes begin at `at` of `text` (an ASCII byte is one of
// one byte), when they are well-formed UTF-8: the shortest form, no
// surrogate, nothing beyond U+10FFFF, not cut off by the end of `text`.
// Nothing otherwise (a continuation byte, a lead byte without its
// continuation bytes, an overlong form).
std::optional<Utf8Character> decodeUtf8(std::string_view text, std::size_t at);

// Whether `text` is well-formed UTF-8 throughout.
bool isValidUtf8(std::string_view text);

// Appends the UTF-8 bytes of `code`, a code point up to U+10FFFF.
void appendUtf8(std::string& out, char32_t code);

} // namespace dromlet::host
