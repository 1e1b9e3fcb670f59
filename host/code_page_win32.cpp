// Code pages through the system's own conversions: never a best fit, never
// the default character.

#include "host/code_page.h"
#include "host/name_codec.h"

#include <windows.h>

namespace dromlet::host::code_page {

// The code pages whose conversions to bytes take no flags and no default
// character (the system refuses the call otherwise); what they cannot hold
// is found by converting back.
bool takesNoFlags(unsigned codePage)
{
    return codePage == CP_UTF8 || codePage == 65000 || codePage == 42 || (codePage >= 50220 && codePage <= 50229) ||
           codePage == 52936 || codePage == 54936 || (codePage >= 57002 && codePage <= 57011);
}

namespace {

// Of those, the ones whose conversions from bytes take no flags either.
bool readsWithoutFlags(UINT codePage)
{
    return codePage == 65000 || codePage == 42 || codePage == 50220 || codePage == 50221 || codePage == 50222 ||
           codePage == 50225 || codePage == 50227 || codePage == 50229 || (codePage >= 57002 && codePage <= 57011);
}

std::optional<std::wstring> wide(std::string_view text, UINT codePage)
{
    if (text.empty()) return std::wstring();
    const DWORD flags = readsWithoutFlags(codePage) ? 0 : MB_ERR_INVALID_CHARS;
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(codePage, flags, text.data(), size, out.data(), length) != length) return std::nullopt;
    return out;
}

// `text` in `codePage`; nothing when a character is not held exactly (for a
// code page that takes no flags, the caller converts back to find out).
std::optional<std::string> narrow(std::wstring_view text, UINT codePage)
{
    if (text.empty()) return std::string();
    const bool plain = takesNoFlags(codePage);
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : plain ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL used = FALSE;
    BOOL* usedOut = plain ? nullptr : &used;
    const char* defaultChar = plain ? nullptr : "?";
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, defaultChar, usedOut);
    if (length <= 0 || used) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    if (::WideCharToMultiByte(codePage, flags, text.data(), size, out.data(), length, defaultChar, usedOut) != length)
        return std::nullopt;
    if (used) return std::nullopt;
    return out;
}

} // namespace

int hostDefault()
{
    return static_cast<int>(::GetACP());
}

bool writtenByDefault()
{
    return true;
}

bool converts(int codePage)
{
    if (codePage <= 0 || codePage > 0xFFFF || !::IsValidCodePage(static_cast<UINT>(codePage))) return false;
    // With the very calls names are converted by: some code pages refuse them.
    const std::optional<std::string> bytes = fromUtf8("A", codePage);
    return bytes && toUtf8(*bytes, codePage) == "A";
}

std::optional<std::string> toUtf8(std::string_view bytes, int codePage)
{
    const auto text = wide(bytes, static_cast<UINT>(codePage));
    if (!text) return std::nullopt;
    return narrow(*text, CP_UTF8);
}

std::optional<std::string> fromUtf8(std::string_view name, int codePage)
{
    const auto text = wide(name, CP_UTF8);
    if (!text) return std::nullopt;
    return narrow(*text, static_cast<UINT>(codePage));
}

} // namespace dromlet::host::code_page

namespace dromlet::host {
namespace {

std::optional<std::wstring> lenientWide(std::string_view text, UINT codePage)
{
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(codePage, 0, text.data(), size, out.data(), length) != length) return std::nullopt;
    return out;
}

// `text` in `codePage`, "?" standing for each character it cannot hold
// (never a look-alike); nothing when the system does not convert at all.
std::optional<std::string> lenientNarrow(std::wstring_view text, UINT codePage)
{
    if (text.empty()) return std::string();
    const bool plain = code_page::takesNoFlags(codePage);
    const DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* defaultChar = plain ? nullptr : "?";
    const auto convert = [&](std::wstring_view part) -> std::optional<std::string> {
        const int size = static_cast<int>(part.size());
        const int length = ::WideCharToMultiByte(codePage, flags, part.data(), size, nullptr, 0, defaultChar, nullptr);
        if (length <= 0) return std::nullopt;
        std::string out(static_cast<std::size_t>(length), '\0');
        if (::WideCharToMultiByte(codePage, flags, part.data(), size, out.data(), length, defaultChar, nullptr) !=
            length)
            return std::nullopt;
        return out;
    };
    std::optional<std::string> whole = convert(text);
    if (!whole || !plain || lenientWide(*whole, codePage) == std::wstring(text)) return whole;
    // A code page without a default character of ours: each character that
    // does not come back as itself is written as "?".
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const bool pair = IS_HIGH_SURROGATE(text[at]) && at + 1 < text.size() && IS_LOW_SURROGATE(text[at + 1]);
        const std::wstring_view character = text.substr(at, pair ? 2 : 1);
        const std::optional<std::string> bytes = convert(character);
        const bool exact = bytes && lenientWide(*bytes, codePage) == std::wstring(character);
        out += exact ? *bytes : std::string("?");
        at += character.size();
    }
    return out;
}

// `text` between code pages through UTF-16, leniently: every byte of an ANSI
// code page is some character, and "?" stands for one it cannot hold;
// nothing when the system does not convert it at all.
std::optional<std::string> recoded(std::string_view text, UINT from, UINT to)
{
    const std::optional<std::wstring> text16 = lenientWide(text, from);
    if (!text16) return std::nullopt;
    return lenientNarrow(*text16, to);
}

} // namespace

std::optional<std::string> code_page::systemTextFromUtf8(std::string_view text, int codePage)
{
    return recoded(text, CP_UTF8, static_cast<UINT>(codePage));
}

std::string fromSystemText(std::string_view bytes)
{
    return recoded(bytes, ::GetACP(), CP_UTF8).value_or(std::string());
}

std::optional<std::string> toSystemText(std::string_view text)
{
    return recoded(text, CP_UTF8, ::GetACP());
}

} // namespace dromlet::host
