/*
 * Makes text showable by walking it one UTF-8 character at a time and writing those that act on
 * the display, or show nothing, as hex escapes of their bytes. Two tests decide: a fixed list of
 * controls, and a binary search in a sorted range table. Nothing is kept between calls.
 */
#include "host/name_display.h"

#include "host/utf8.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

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
        // The cast keeps a byte from 0x80 up from being sign-extended: 0xE2 comes out as \xE2, not
        // \xFFFFFFE2.
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
        out += escape;
    }
}

struct Range {
    char32_t first;
    char32_t last;
};

// The default-ignorable code points but the variation selectors, in order.
constexpr Range kInvisible[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE00FF}, {0xE01F0, 0xE0FFF},
};

} // namespace

bool isHiddenCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

bool isInvisibleCharacter(char32_t c)
{
    if (c < kInvisible[0].first) return false;
    // Finds the first range starting beyond c, so only the range before it can hold c; this needs
    // the table sorted and free of overlaps. For U+200D it finds 0x202A, and 0x200B to 0x200F
    // before it matches.
    const auto after = std::upper_bound(std::begin(kInvisible), std::end(kInvisible), c,
                                        [](char32_t code, const Range& range) { return code < range.first; });
    return after != std::begin(kInvisible) && c <= std::prev(after)->last;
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
        // U+200E, three bytes long, becomes \xE2\x80\x8E.
        if (isHiddenCharacter(character.code) || isInvisibleCharacter(character.code))
            appendEscaped(out, text.substr(i, character.length));
        else
            out.append(text.substr(i, character.length));
        // A byte that does not decode has length 1, so the loop still moves past it.
        i += character.length;
    }
    return out;
}

std::string escapeName(std::string_view name)
{
    return escapeControls(name);
}

} // namespace dromlet::host
