#include "host/name_codec.h"

#include "host/code_page.h"
#include "host/utf8.h"

#include <algorithm>
#include <cstdio>

namespace dromlet::host {
namespace {

constexpr int kUtf8 = 65001;

// 0 until a code page is chosen; written once, before any other thread.
int chosenCodePage = 0;

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool holdsC1Control(std::string_view utf8)
{
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Character character = *decodeUtf8(utf8, at);
        if (character.code >= 0x80 && character.code <= 0x9F) return true;
        at += character.length;
    }
    return false;
}

} // namespace

bool chooseNameCodePage(int codePage)
{
    if (codePage != 0 && codePage != kUtf8 && (codePage < 0 || !code_page::converts(codePage))) return false;
    chosenCodePage = codePage;
    return true;
}

int nameCodePage()
{
    static const int hostDefault = code_page::hostDefault();
    return chosenCodePage != 0 ? chosenCodePage : hostDefault;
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

std::optional<std::string> fromCodePage(std::string_view bytes, int codePage)
{
    if (codePage == kUtf8) return isValidUtf8(bytes) ? std::optional(std::string(bytes)) : std::nullopt;
    if (isAscii(bytes)) return std::string(bytes);
    std::optional<std::string> name = code_page::toUtf8(bytes, codePage);
    // A byte a code page leaves undefined may come back as the C1 control of
    // its value; no ANSI code page holds those as characters.
    if (!name || !isValidUtf8(*name) || holdsC1Control(*name)) return std::nullopt;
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

std::optional<std::string> storedNameBytes(std::string_view name)
{
    if (isAscii(name)) return std::string(name);
    if (chosenCodePage == 0 && !code_page::writtenByDefault()) return std::string(name);
    return toCodePage(name, nameCodePage());
}

} // namespace dromlet::host
