// Code pages through the system's own conversions: never a best fit, never
// the default character.

#include "host/code_page.h"
#include "host/name_codec.h"

#include <windows.h>

namespace dromlet::host::code_page {
namespace {

std::optional<std::wstring> wide(std::string_view text, UINT codePage)
{
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), length);
    return out;
}

// `text` in `codePage`; nothing when a character is not held exactly.
std::optional<std::string> narrow(std::wstring_view text, UINT codePage)
{
    if (text.empty()) return std::string();
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL used = FALSE;
    BOOL* usedOut = utf8 ? nullptr : &used;
    const char* defaultChar = utf8 ? nullptr : "?";
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, defaultChar, usedOut);
    if (length <= 0 || used) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), size, out.data(), length, defaultChar, usedOut);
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
    return codePage > 0 && codePage <= 0xFFFF && ::IsValidCodePage(static_cast<UINT>(codePage));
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

// `text` between code pages through UTF-16, leniently: every byte of an ANSI
// code page is some character, and "?" stands for one it cannot hold.
std::string recoded(std::string_view text, UINT from, UINT to)
{
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(from, 0, text.data(), size, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(from, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* defaultChar = to == CP_UTF8 ? nullptr : "?";
    const int wideSize = static_cast<int>(wide.size());
    std::string out(
        static_cast<std::size_t>(::WideCharToMultiByte(to, flags, wide.data(), wideSize, nullptr, 0, defaultChar, nullptr)),
        '\0');
    ::WideCharToMultiByte(to, flags, wide.data(), wideSize, out.data(), static_cast<int>(out.size()), defaultChar, nullptr);
    return out;
}

} // namespace

std::string fromSystemText(std::string_view bytes)
{
    return recoded(bytes, CP_ACP, CP_UTF8);
}

std::string toSystemText(std::string_view text)
{
    return recoded(text, CP_UTF8, CP_ACP);
}

} // namespace dromlet::host
