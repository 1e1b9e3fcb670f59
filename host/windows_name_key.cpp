// The case folding Windows applies when it compares file names, for the
// letters that file names of our users are written in.

#include "host/path_safety.h"
#include "host/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace dromlet::host {
namespace {

// Small letters [first, last] become capitals: by `delta` each, or, where
// `pairs` is set, a capital followed by its small letter in turn, the small
// one at the odd or even position that `smallOdd` says.
struct CaseRange {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    bool pairs = false;
    bool smallOdd = true;
};

constexpr std::array<CaseRange, 38> kRanges = {{
    {0x0061, 0x007A, -0x20},
    {0x00E0, 0x00F6, -0x20},
    {0x00F8, 0x00FE, -0x20},
    {0x00FF, 0x00FF, 0x0178 - 0x00FF},
    {0x0100, 0x012F, -1, true, true},
    {0x0132, 0x0137, -1, true, true},
    {0x0139, 0x0148, -1, true, false},
    {0x014A, 0x0177, -1, true, true},
    {0x0179, 0x017E, -1, true, false},
    {0x01CD, 0x01DC, -1, true, false},
    {0x01DE, 0x01EF, -1, true, true},
    {0x01F8, 0x021F, -1, true, true},
    {0x0222, 0x0233, -1, true, true},
    {0x0246, 0x024F, -1, true, true},
    {0x03AC, 0x03AC, 0x0386 - 0x03AC},
    {0x03AD, 0x03AF, 0x0388 - 0x03AD},
    {0x03B1, 0x03C1, -0x20},
    {0x03C2, 0x03C2, 0x03A3 - 0x03C2},
    {0x03C3, 0x03CB, -0x20},
    {0x03CC, 0x03CC, 0x038C - 0x03CC},
    {0x03CD, 0x03CE, 0x038E - 0x03CD},
    {0x0430, 0x044F, -0x20},
    {0x0450, 0x045F, -0x50},
    {0x0460, 0x0481, -1, true, true},
    {0x048A, 0x04BF, -1, true, true},
    {0x04C1, 0x04CE, -1, true, false},
    {0x04CF, 0x04CF, 0x04C0 - 0x04CF},
    {0x04D0, 0x052F, -1, true, true},
    {0x0561, 0x0586, -0x30},
    {0x1E00, 0x1E95, -1, true, true},
    {0x1EA0, 0x1EFF, -1, true, true},
    {0x1F00, 0x1F07, 8},
    {0x1F10, 0x1F15, 8},
    {0x1F20, 0x1F27, 8},
    {0x1F30, 0x1F37, 8},
    {0x2170, 0x217F, -0x10},
    {0x24D0, 0x24E9, -0x1A},
    {0xFF41, 0xFF5A, -0x20},
}};

char32_t toCapital(char32_t c)
{
    // Most names are ASCII throughout; the table agrees with this.
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    for (const CaseRange& range : kRanges) {
        if (c < range.first || c > range.last) continue;
        if (!range.pairs) return static_cast<char32_t>(static_cast<std::int32_t>(c) + range.delta);
        const bool odd = (c & 1) != 0;
        return odd == range.smallOdd ? c - 1 : c;
    }
    return c;
}

} // namespace

char32_t windowsCapital(char32_t character)
{
    return toCapital(character);
}

std::string windowsNameKey(std::string_view name)
{
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    std::string key;
    key.reserve(name.size());
    // Most names are ASCII throughout: their letters alone change.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        key.resize(name.size());
        std::transform(name.begin(), name.end(), key.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        return key;
    }
    if (!isValidUtf8(name)) {
        // Bytes of some 8-bit code page: only ASCII letters are known.
        for (const char c : name) key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        return key;
    }
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Character character = *decodeUtf8(name, at);
        appendUtf8(key, toCapital(character.code));
        at += character.length;
    }
    return key;
}

} // namespace dromlet::host
