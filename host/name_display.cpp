#include "host/name_display.h"

#include "host/utf8.h"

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

std::string escapeControls(std::string_view text)
{
    // Most names are printable ASCII throughout, and stay as they are.
    const bool printableAscii = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (printableAscii) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A byte outside any sequence counts as the character of its value.
        const Utf8Character character = decodeUtf8(text, i).value_or(Utf8Character{byteAt(text, i), 1});
        if (isHiddenCharacter(character.code))
            appendEscaped(out, text.substr(i, character.length));
        else
            out.append(text.substr(i, character.length));
        i += character.length;
    }
    return out;
}

std::string escapeName(std::string_view name)
{
    return escapeControls(name);
}

} // namespace dromlet::host
