/*
 * Converts between UTF-8 bytes and code points, one character per call and without any stored
 * state. isValidUtf8 walks a text by the lengths decodeUtf8 returns, so both accept exactly the
 * same bytes. appendUtf8 goes the other way and leaves the check of its code point to the caller.
 */
#include "host/utf8.h"

namespace dromlet::host {

std::optional<Utf8Character> decodeUtf8(std::string_view text, std::size_t at)
{
    // Plain char may be signed: without the cast a lead such as 0xC3 could be negative and pass as
    // ASCII below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return Utf8Character{lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;  // the smallest code point that needs `length` bytes
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // `at` must be below text.size(), so this subtraction cannot wrap.
    if (length > text.size() - at) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: for E2 82 AC `code` goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // C0 80 decodes to 0, below its `least` of 0x80, and is refused here.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return Utf8Character{code, length};
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto character = decodeUtf8(text, at);
        if (!character) return false;
        at += character->length;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace dromlet::host
