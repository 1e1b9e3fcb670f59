/*
 * Converts between UTF-8 and UTF-16 through the host's helpers, and reads and sets window texts
 * with them.
 */
#include "win32/text.h"

#include "host/wide_names_win32.h"

namespace dromlet::win32 {

std::wstring widen(std::string_view text)
{
    return host::shownWide(text);
}

std::string narrow(std::wstring_view text)
{
    return host::narrowName(text).text;
}

std::wstring wideWindowText(HWND window)
{
    // One more for the terminating null, which GetWindowTextW's count leaves out: "abc" gets 4
    // characters, then shrinks to 3.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string windowText(HWND window)
{
    return narrow(wideWindowText(window));
}

void setWindowText(HWND window, const std::string& text)
{
    ::SetWindowTextW(window, widen(text).c_str());
}

} // namespace dromlet::win32
