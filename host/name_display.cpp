#include "host/name_display.h"

#include <algorithm>
#include <cstdio>

namespace dromlet::host {
namespace {

unsigned char byteAt(std::string_view text, std::size_t i)
{
    return static_cast<unsigned char>(text[i]);
}

void appendEscaped(std::string& out, std::string_view bytes)
{
    for (const char c : bytes) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
        out += escape;
    }
}

} // namespace

bool isHiddenCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

std::size_t utf8SequenceLength(std::string_view text, std::size_t i)
{
    const unsigned char c = byteAt(text, i);
    std::size_t length;
    unsigned minimum;
    unsigned code;
    if (c >= 0xC2 && c <= 0xDF) { length = 2; code = c & 0x1F; minimum = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { length = 3; code = c & 0x0F; minimum = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { length = 4; code = c & 0x07; minimum = 0x10000; }
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byteAt(text, i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byteAt(text, i + k) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

char32_t utf8CodePoint(std::string_view text, std::size_t i, std::size_t length)
{
    if (length <= 1) return byteAt(text, i);
    char32_t code = byteAt(text, i) & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byteAt(text, i + k) & 0x3F);
    return code;
}

std::string escapeControls(std::string_view text)
{
    // Most names are printable ASCII throughout, and stay as they are.
    const bool printableAscii = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (printableAscii) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = byteAt(text, i);
        const std::size_t sequence = c >= 0x80 ? utf8SequenceLength(text, i) : 0;
        const std::size_t length = sequence == 0 ? 1 : sequence;
        // A byte outside any sequence counts as the character of its value.
        const bool hidden = sequence == 0 ? isHiddenCharacter(c) : isHiddenCharacter(utf8CodePoint(text, i, length));
        if (hidden)
            appendEscaped(out, text.substr(i, length));
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

} // namespace dromlet::host
