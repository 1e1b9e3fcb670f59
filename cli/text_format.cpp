#include "cli/text_format.h"

#include "host/path_syntax.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace dromlet::cli {
namespace {

std::string hexEscape(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

unsigned char byteAt(std::string_view s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

// Length of the valid UTF-8 sequence at `i`, 0 when there is none.
std::size_t utf8Length(std::string_view s, std::size_t i)
{
    const unsigned char c = byteAt(s, i);
    std::size_t length;
    unsigned minimum;
    unsigned code;
    if (c >= 0xC2 && c <= 0xDF) { length = 2; code = c & 0x1F; minimum = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { length = 3; code = c & 0x0F; minimum = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { length = 4; code = c & 0x07; minimum = 0x10000; }
    else return 0;
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byteAt(s, i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byteAt(s, i + k) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// A two-byte sequence C2 80 to C2 9F: U+0080 to U+009F.
bool isC1Character(std::string_view s, std::size_t i, std::size_t length)
{
    return length == 2 && byteAt(s, i) == 0xC2 && byteAt(s, i + 1) <= 0x9F;
}

// The Unicode controls that change the direction text is shown in (U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069): a name holding one could show
// reversed, or move the text around it.
bool isDirectionControl(std::string_view s, std::size_t i, std::size_t length)
{
    if (length != 3 || byteAt(s, i) != 0xE2) return false;
    const unsigned char second = byteAt(s, i + 1);
    const unsigned char third = byteAt(s, i + 2);
    if (second == 0x80) return third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE);
    return second == 0x81 && third >= 0xA6 && third <= 0xA9;
}

// The code point of the three-byte sequence at `i`.
unsigned threeByteCode(std::string_view s, std::size_t i)
{
    return ((byteAt(s, i) & 0x0Fu) << 12) | ((byteAt(s, i + 1) & 0x3Fu) << 6) | (byteAt(s, i + 2) & 0x3Fu);
}

} // namespace

std::string escapeControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = byteAt(text, i);
        std::size_t length = c >= 0x80 ? utf8Length(text, i) : 0;
        if (isControl(c) || isC1Character(text, i, length) || isDirectionControl(text, i, length) ||
            (length == 0 && c >= 0x80 && c <= 0x9F)) {
            length = std::max<std::size_t>(length, 1);
            for (std::size_t k = 0; k < length; ++k) out += hexEscape("\\x%02X", byteAt(text, i + k));
        } else {
            length = std::max<std::size_t>(length, 1);
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (byteAt(text, i) < 0x80) {
            ++i;
        } else if (const std::size_t n = utf8Length(text, i)) {
            i += n;
        } else {
            return false;
        }
    }
    return true;
}

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = byteAt(text, i);
        if (c >= 0x80) {
            const std::size_t n = utf8Length(text, i);
            if (isC1Character(text, i, n)) {
                out += hexEscape("\\u%04x", byteAt(text, i + 1));
            } else if (isDirectionControl(text, i, n)) {
                out += hexEscape("\\u%04x", threeByteCode(text, i));
            } else if (n != 0) {
                out.append(text.substr(i, n));
            } else {
                out += hexEscape("\\u%04x", c);
            }
            i += std::max<std::size_t>(n, 1);
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (isControl(c))
                out += hexEscape("\\u%04x", c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string jsonMember(std::string_view key, std::string_view value)
{
    std::string out = jsonString(key) + ": " + jsonString(value);
    if (isValidUtf8(value)) return out;
    std::string hex;
    for (const char c : value) hex += hexEscape("%02x", static_cast<unsigned char>(c));
    return out + ", " + jsonString(std::string(key) + "Bytes") + ": \"" + hex + "\"";
}

std::string byteCount(std::uint64_t bytes)
{
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string sizeText(std::uint64_t bytes)
{
    static constexpr std::array<const char*, 6> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return byteCount(bytes);
    auto value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Rounded to one decimal, 1023.96 KiB would read "1024.0 KiB".
    while (value >= 1023.95 && unit + 1 < kUnits.size()) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string displayPath(std::string_view path)
{
    const char separator = host::folderSeparator();
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool doubled = i >= 2 && path[i] == separator && path[i - 1] == separator;
        if (!doubled) out += path[i];
    }
    return out;
}

} // namespace dromlet::cli
