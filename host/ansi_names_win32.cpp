/*
 * Converts names between the ANSI code page and UTF-16, and accepts a result as exact only when
 * converting it back gives the same text. exactWide and ansiName both rest on that round trip
 * through narrowed, and widePath adds a wildcard check in front of exactWide. narrowed asks GetACP
 * while exactWide passes CP_ACP, so both directions use the same page. escapeAnsiName stands
 * apart: its code page comes from the caller.
 */
#include "host/ansi_names_win32.h"

#include "host/name_display.h"

#include <algorithm>
#include <cstdio>

#include <windows.h>

namespace dromlet::host {
namespace {

bool isHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// WideCharToMultiByte into a string; empty when it fails. A UTF-8 code page
// takes no default character and no best-fit flag: it holds every valid
// character, and refuses a lone surrogate.
std::string narrowed(std::wstring_view text, bool* usedDefault)
{
    const UINT codePage = ::GetACP();
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const char* defaultChar = utf8 ? nullptr : "?";
    BOOL used = FALSE;
    BOOL* usedOut = utf8 ? nullptr : &used;
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, defaultChar, usedOut);
    // Empty input and a failed conversion both end here with *usedDefault untouched, so callers
    // set it to false beforehand and also check the bytes.
    if (length <= 0) return {};
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), size, bytes.data(), length, defaultChar, usedOut);
    if (usedDefault) *usedDefault = used != FALSE;
    return bytes;
}

} // namespace

std::optional<std::wstring> exactWide(std::string_view text)
{
    // MultiByteToWideChar fails on a zero length, which would make an empty name look
    // unconvertible.
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    bool usedDefault = false;
    // Valid bytes are not enough: a code page may hold two byte sequences for one character, and
    // only one of them comes back.
    if (narrowed(wide, &usedDefault) != text || usedDefault) return std::nullopt;
    return wide;
}

AnsiName ansiName(std::wstring_view text)
{
    // The whole name at once, which is all a name the code page holds needs.
    bool usedDefault = false;
    std::string whole = narrowed(text, &usedDefault);
    // The comparison also catches a failed conversion: its empty result differs from any text that
    // is not empty itself.
    if (!usedDefault && exactWide(whole) == std::wstring(text)) return {std::move(whole), true};

    // Otherwise character by character (a surrogate pair as one), so that
    // exactly the characters that cannot be held become "?".
    AnsiName name{{}, true};
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length =
            isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]) ? 2 : 1;
        const std::wstring_view character = text.substr(i, length);
        bool defaulted = false;
        const std::string bytes = narrowed(character, &defaulted);
        if (!bytes.empty() && !defaulted && exactWide(bytes) == std::wstring(character)) {
            name.text += bytes;
        } else {
            name.text += '?';
            name.exact = false;
        }
        i += length;
    }
    return name;
}

std::optional<std::wstring> widePath(std::string_view path)
{
    // Only a leading prefix is skipped: "\\?\C:\a" passes, "\\?\C:\a?" is refused. The conversion
    // below still takes the whole path.
    const std::string_view rest = path.substr(path.rfind("\\\\?\\", 0) == 0 ? 4 : 0);
    if (rest.find_first_of("?*") != std::string_view::npos) return std::nullopt;
    return exactWide(path);
}

std::string escapeAnsiName(std::string_view name, unsigned codePage)
{
    const bool printableAscii =
        std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (printableAscii) return std::string(name);
    if (codePage == CP_UTF8) return escapeControls(name);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto lead = static_cast<BYTE>(name[i]);
        // A lead byte at the very end has no trail byte and is taken alone.
        const std::size_t length = i + 1 < name.size() && ::IsDBCSLeadByteEx(codePage, lead) ? 2 : 1;
        const std::string_view character = name.substr(i, length);
        wchar_t wide[2] = {};
        const int converted =
            ::MultiByteToWideChar(codePage, 0, character.data(), static_cast<int>(length), wide, 2);
        // A character that fails to convert, or gives two UTF-16 units, keeps its bytes.
        if (converted == 1 && isHiddenCharacter(wide[0])) {
            for (const char c : character) {
                char escape[8];
                // Without the cast, a byte such as 0x85 would be sign-extended where char is
                // signed and print more than two digits.
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
                out += escape;
            }
        } else {
            out.append(character);
        }
        i += length;
    }
    return out;
}

} // namespace dromlet::host
