// The case folding Windows applies when it compares file names: each UTF-16
// unit by its capital in the system's upcase table, generated at build time
// from the Unicode character database.

#include "host/path_safety.h"
#include "host/utf8.h"

#include <cstdint>

namespace dromlet::host {
namespace {

// The generated table (host/windows_capitals.cmake says how it is made).
#include "windows_capitals.inc"

char32_t toCapital(char32_t c)
{
    // Most names are ASCII throughout; the table agrees with this.
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    // Beyond the BMP a character is two UTF-16 units, neither a letter.
    if (c > 0xFFFF) return c;
    const std::uint16_t delta = kCapitalBlocks[kCapitalBlockOf[c >> kCapitalShift]][c & ((1u << kCapitalShift) - 1)];
    return (c + delta) & 0xFFFF;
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
    if (!isValidUtf8(name)) {
        // Bytes of some 8-bit code page: only ASCII letters are known.
        for (const char c : name) key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        return key;
    }
    for (std::size_t at = 0; at < name.size();) {
        // ASCII as it stands, the rest character by character.
        if (const char c = name[at]; static_cast<unsigned char>(c) < 0x80) {
            key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            ++at;
            continue;
        }
        const Utf8Character character = *decodeUtf8(name, at);
        appendUtf8(key, toCapital(character.code));
        at += character.length;
    }
    return key;
}

} // namespace dromlet::host
