#include "host/name_codec.h"

#include "host/code_page.h"
#include "host/utf8.h"
#include "text/locale_name.h"

#include <algorithm>
#include <cstdio>

namespace dromlet::host {
namespace {

constexpr int kUtf8 = 65001;

// 0 until a code page is chosen; written once, before any other thread.
int chosenCodePage = 0;
// The code page names are read in: the chosen one or the host's default,
// resolved when the choice is made.
int readCodePage = 0;

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether `utf8` holds a C1 control or a private-use character: what a
// code page gives for a byte it leaves undefined (the control of its value,
// or on Windows, for some code pages, a private-use character).
bool holdsUndefinedCharacter(std::string_view utf8)
{
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Character character = *decodeUtf8(utf8, at);
        if (character.code >= 0x80 && character.code <= 0x9F) return true;
        if (character.code >= 0xE000 && character.code <= 0xF8FF) return true;
        at += character.length;
    }
    return false;
}

// `stored` with each byte that is not ASCII as "\xHH".
std::string escapedBytes(std::string_view stored)
{
    std::string shown;
    for (const char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            shown += c;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        shown += escape;
    }
    return shown;
}

} // namespace

bool chooseNameCodePage(int codePage)
{
    if (codePage != 0 && codePage != kUtf8 && (codePage < 0 || !code_page::converts(codePage))) return false;
    chosenCodePage = codePage;
    readCodePage = codePage != 0 ? codePage : code_page::hostDefault();
    return true;
}

std::optional<int> codePageNumber(std::string_view value)
{
    if (value.empty()) return std::nullopt;
    int number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
        if (number > 65535) return std::nullopt;
    }
    if (number < 1) return std::nullopt;
    return number;
}

int nameCodePage()
{
    // A program chooses at its start; a library test that never chose reads
    // in the host's default.
    return readCodePage != 0 ? readCodePage : code_page::hostDefault();
}

int ansiCodePageOf(std::string_view language)
{
    struct Entry {
        std::string_view language;
        int codePage;
    };
    static constexpr Entry kTable[] = {
        {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251}, {"mk", 1251}, {"kk", 1251},
        {"ky", 1251}, {"tg", 1251}, {"mn", 1251}, {"tt", 1251}, {"ba", 1251},
        {"cs", 1250}, {"pl", 1250}, {"sk", 1250}, {"sl", 1250}, {"hu", 1250}, {"hr", 1250}, {"ro", 1250},
        {"bs", 1250}, {"sq", 1250},
        {"el", 1253},
        {"tr", 1254}, {"az", 1254}, {"uz", 1254},
        {"he", 1255}, {"yi", 1255},
        {"ar", 1256}, {"fa", 1256}, {"ur", 1256},
        {"lt", 1257}, {"lv", 1257}, {"et", 1257},
        {"vi", 1258},
    };
    for (const Entry& entry : kTable)
        if (entry.language == language) return entry.codePage;
    return 1252;
}

int codePageOfLocale(const std::function<const char*(const char*)>& variable)
{
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = variable(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    const std::string language = text::languageOfLocale(locale);
    return language.empty() ? 1251 : ansiCodePageOf(language);
}

std::optional<std::string> fromCodePage(std::string_view bytes, int codePage)
{
    if (codePage == kUtf8) return isValidUtf8(bytes) ? std::optional(std::string(bytes)) : std::nullopt;
    if (isAscii(bytes)) return std::string(bytes);
    std::optional<std::string> name = code_page::toUtf8(bytes, codePage);
    // A byte a code page leaves undefined may come back as the C1 control of
    // its value or as a private-use character; no ANSI code page holds those
    // as characters, and the hosts differ in which they give.
    if (!name || !isValidUtf8(*name) || holdsUndefinedCharacter(*name)) return std::nullopt;
    if (code_page::fromUtf8(*name, codePage) != bytes) return std::nullopt;
    return name;
}

std::optional<std::string> toCodePage(std::string_view name, int codePage)
{
    if (!isValidUtf8(name)) return std::nullopt;
    if (codePage == kUtf8 || isAscii(name)) return std::string(name);
    std::optional<std::string> bytes = code_page::fromUtf8(name, codePage);
    // Exactly this name comes back when the bytes are read.
    if (!bytes || fromCodePage(*bytes, codePage) != name) return std::nullopt;
    return bytes;
}

std::optional<std::string> readStoredName(std::string_view stored)
{
    if (isValidUtf8(stored)) return std::string(stored);
    return fromCodePage(stored, nameCodePage());
}

std::string shownStoredName(std::string_view stored)
{
    if (std::optional<std::string> name = readStoredName(stored)) return *std::move(name);
    return escapedBytes(stored);
}

std::string_view withoutCutCharacter(std::string_view field, std::size_t width)
{
    if (field.size() != width || isValidUtf8(field)) return field;
    // The cut character: a lead byte and fewer continuation bytes than it
    // needs, which some ending would make a character.
    for (std::size_t tail = 1; tail <= 3 && tail < field.size(); ++tail) {
        const std::size_t at = field.size() - tail;
        const auto lead = static_cast<unsigned char>(field[at]);
        if (lead < 0xC2 || lead > 0xF4) continue;
        const std::size_t needed = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (tail >= needed) return field;
        const std::string_view cut = field.substr(at);
        const bool completes = isValidUtf8(std::string(cut) + std::string(needed - tail, '\x80')) ||
                               isValidUtf8(std::string(cut) + std::string(needed - tail, '\xBF'));
        const std::string_view before = field.substr(0, at);
        return completes && isValidUtf8(before) ? before : field;
    }
    return field;
}

std::optional<std::string> storedNameBytes(std::string_view name)
{
    if (isAscii(name)) return std::string(name);
    std::optional<std::string> stored = chosenCodePage == 0 && !code_page::writtenByDefault()
                                            ? std::optional(std::string(name))
                                            : toCodePage(name, nameCodePage());
    // Only bytes that read back as this very name: a name of bytes that are
    // not UTF-8 would read as text of the code page (or not at all), and text
    // of the code page that happens to be valid UTF-8 would read as UTF-8.
    if (!stored || readStoredName(*stored) != name) return std::nullopt;
    return stored;
}

int writtenNameCodePage()
{
    return chosenCodePage == 0 && !code_page::writtenByDefault() ? 0 : nameCodePage();
}

std::string shownNameBytes(std::string_view name)
{
    if (isValidUtf8(name)) return std::string(name);
    return escapedBytes(name);
}

} // namespace dromlet::host
