/*
 * Converts names between UTF-8 and UTF-16 through the system's converters. exactWide refuses
 * ill-formed input and narrowName marks it, while shownWide replaces it and so suits display only.
 * widePath puts a wildcard check in front of exactWide, and trimmedWindowsStep works on text that
 * is already wide.
 */
#include "host/wide_names_win32.h"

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

// `text` as UTF-8; nothing when it is not well-formed UTF-16.
std::optional<std::string> utf8(std::wstring_view text)
{
    // The converter returns 0 for a zero length just as it does for a failure, so empty text is
    // answered first.
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    // This call only measures. With an explicit size no terminator is expected or counted, so
    // `length` is exactly the number of bytes to allocate.
    const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

} // namespace

std::optional<std::wstring> exactWide(std::string_view text)
{
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

NarrowName narrowName(std::wstring_view text)
{
    // The whole name at once, which is all a well-formed name needs.
    if (std::optional<std::string> whole = utf8(text)) return {*std::move(whole), true};

    // Otherwise character by character (a surrogate pair as one), so that
    // exactly the lone surrogates become "?".
    NarrowName name{{}, true};
    // The units 'a', 0xD800, 'b' give "a?b" with `exact` false; 0xD83D 0xDE00 goes through as one
    // character of four bytes.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length =
            isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]) ? 2 : 1;
        if (const std::optional<std::string> bytes = utf8(text.substr(i, length))) {
            name.text += *bytes;
        } else {
            name.text += '?';
            name.exact = false;
        }
        i += length;
    }
    return name;
}

std::wstring shownWide(std::string_view text)
{
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // Both calls must pass the same flags, or the measured size would not fit what is written.
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::optional<std::wstring> widePath(std::string_view path)
{
    // rfind from position 0 is a prefix test. Only the search skips the prefix, whose own "?"
    // would match; the conversion below keeps it.
    const std::string_view rest = path.substr(path.rfind("\\\\?\\", 0) == 0 ? 4 : 0);
    if (rest.find_first_of("?*") != std::string_view::npos) return std::nullopt;
    return exactWide(path);
}

std::wstring trimmedWindowsStep(std::wstring step, bool last)
{
    // A last "a. ." becomes "a", and a last ".." becomes empty; an earlier "a.." becomes "a.".
    if (last) {
        while (!step.empty() && (step.back() == L'.' || step.back() == L' ')) step.pop_back();
    } else if (!step.empty() && step.back() == L'.') {
        step.pop_back();
    }
    return step;
}

} // namespace dromlet::host
