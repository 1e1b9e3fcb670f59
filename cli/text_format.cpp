/*
 * Turns names, sizes and problems into text for terminal lines, tables and JSON. The functions
 * that walk a name decode it with host::decodeUtf8 and step a single byte where that fails, so
 * damaged names still come out whole. escapeForTable and displayWidth belong together: a field is
 * escaped first, then the escaped text is measured. fill and problemLine build a Text instead of a
 * string, so that names stay marked as names until they are written.
 */
#include "cli/text_format.h"

#include "host/name_codec.h"
#include "host/utf8.h"
#include "text/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

namespace dromlet::cli {
namespace {

std::string hexEscape(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Plain char may be signed: without the cast 0xE9 could turn negative, fail a test such as c >=
// 0x80 and print as more than two hex digits.
unsigned char byteAt(std::string_view s, std::size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

// Both ends belong to the range, so a single character is written with the same value twice.
struct Range {
    char32_t first;
    char32_t last;
};

// A linear scan, so the tables need no particular order.
bool inRanges(char32_t code, std::span<const Range> ranges)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) { return code >= r.first && code <= r.last; });
}

// Characters that take no column of their own: combining marks, the Hangul
// vowels and finals that join a syllable, zero-width spaces and joiners,
// direction and variation selectors.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x0900, 0x0902}, {0x093A, 0x093A}, {0x093C, 0x093C},
    {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x1160, 0x11FF}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x202A, 0x202E}, {0x2060, 0x2064}, {0x2066, 0x206F}, {0x20D0, 0x20FF}, {0x302A, 0x302D},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF},
    {0xE0000, 0xE0FFF},
};

// East Asian wide and full-width characters, and emoji shown wide.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x2E80, 0x303E},
    {0x3041, 0x3247},   {0x3250, 0x4DBF},   {0x4E00, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x16FE0, 0x18AFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// The zero-width table is asked first because the tables overlap: 0x1F3FB to 0x1F3FF also lies
// within the wide range 0x1F300 to 0x1F64F, and must count 0, not 2.
std::size_t columnsOf(char32_t code)
{
    if (inRanges(code, kZeroWidth)) return 0;
    return inRanges(code, kWide) ? 2 : 1;
}

} // namespace

std::string escapeForTable(std::string_view text)
{
    std::string out;
    std::size_t run = 0;  // where the run of valid UTF-8 being gathered begins
    for (std::size_t i = 0; i < text.size();) {
        if (const auto character = host::decodeUtf8(text, i)) {
            i += character->length;
            continue;
        }
        // The valid run goes through escapeControls before the bad byte's own escape is added, so
        // that escape is not processed again. For "a", 0xFF, "b" this appends "a", then "\xFF",
        // and the next run starts at "b".
        out += escapeControls(text.substr(run, i - run));
        out += hexEscape("\\x%02X", byteAt(text, i));
        run = ++i;
    }
    return out + escapeControls(text.substr(run));
}

std::size_t displayWidth(std::string_view text)
{
    std::size_t width = 0;
    // "a", U+4E2D and U+0301 add up to 1 + 2 + 0 = 3. A control character counts one column here
    // whatever a terminal does with it, so the text should have been escaped before.
    for (std::size_t i = 0; i < text.size();) {
        // An ASCII byte takes a column, as its character does.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++width;
            ++i;
            continue;
        }
        const auto character = host::decodeUtf8(text, i);
        width += character ? columnsOf(character->code) : 1;
        i += character ? character->length : 1;
    }
    return width;
}

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = byteAt(text, i);
        if (c >= 0x80) {
            const auto character = host::decodeUtf8(text, i);
            if (!character)
                out += hexEscape("\\u%04x", c);
            else if (host::isHiddenCharacter(character->code))
                out += hexEscape("\\u%04x", static_cast<unsigned>(character->code));
            else
                out.append(text.substr(i, character->length));
            i += character ? character->length : 1;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (host::isHiddenCharacter(c))
                out += hexEscape("\\u%04x", c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}

namespace {

// `"key": "shown"`, followed by `"keyBytes": "HEX"` (`bytes` in lowercase
// hex) when `bytes` is not valid UTF-8.
std::string jsonMemberWithBytes(std::string_view key, std::string_view shown, std::string_view bytes)
{
    std::string out = jsonString(key) + ": " + jsonString(shown);
    // Needed because jsonString gives a stray 0xE9 and a valid U+00E9 the same meaning to a JSON
    // reader; the extra member tells them apart.
    if (host::isValidUtf8(bytes)) return out;
    std::string hex;
    // Two digits for each byte, zero-padded, so the hex splits back into bytes without doubt:
    // 0x0A, 0xE9 gives "0ae9".
    for (const char c : bytes) hex += hexEscape("%02x", static_cast<unsigned char>(c));
    return out + ", " + jsonString(std::string(key) + "Bytes") + ": \"" + hex + "\"";
}

} // namespace

std::string jsonMember(std::string_view key, std::string_view value)
{
    return jsonMemberWithBytes(key, value, value);
}

std::string jsonStoredName(std::string_view key, std::string_view stored)
{
    // Validity is judged on the stored bytes, not on the shown name, so a name that reads well
    // once converted still carries its bytes.
    return jsonMemberWithBytes(key, host::shownStoredName(stored), stored);
}

// Literal stretches become the program's own words, while each argument is appended with its own
// encodings. The index counts from zero ("%1" is index 0), and eachPart is given args.size() as
// the number of arguments.
Text fill(std::string_view pattern, std::initializer_list<Text> args)
{
    Text out;
    text::eachPart(
        pattern, args.size(), [&out](std::string_view literal) { out += Text(literal); },
        [&out, &args](std::size_t index) { out += args.begin()[index]; });
    return out;
}

Text problemLine(const PackProblem& problem)
{
    const ProblemWords words = problemWords(problem);
    // The number of parts is known only at run time, which an initializer_list cannot carry, so
    // this calls eachPart itself instead of fill. Names are escaped before they are marked; other
    // parts go in as they are.
    std::vector<Text> parts;
    for (const ProblemWords::Part& part : words.parts)
        parts.push_back(part.name ? Text::name(escapeControls(part.text)) : Text(part.text));
    Text out;
    text::eachPart(
        text::tr(words.pattern), parts.size(), [&out](std::string_view literal) { out += Text(literal); },
        [&out, &parts](std::size_t index) { out += parts[index]; });
    return out;
}

std::string byteCount(std::uint64_t bytes)
{
    const std::string count = std::to_string(bytes);
    return bytes == 1 ? text::trFormat("%1 byte", {count}) : text::trFormat("%1 bytes", {count});
}

// Divides by 1024 until the value would print below 1024.0: 1048575 bytes are 1023.999 KiB, go
// round once more and read "1.0 MiB". The bound on `unit` stops at EiB, which is enough, since the
// largest 64-bit count reads "16.0 EiB".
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

std::string displayPath(std::string_view path, char separator)
{
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Compares with the input and not with `out`, so a longer run shrinks to one separator:
        // "a///b" becomes "a/b". Starting at index 2 keeps a leading pair: "//host//a" becomes
        // "//host/a".
        const bool doubled = i >= 2 && path[i] == separator && path[i - 1] == separator;
        if (!doubled) out += path[i];
    }
    return out;
}

} // namespace dromlet::cli
