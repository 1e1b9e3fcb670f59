#include "win32/text.h"

#include "host/ansi_names_win32.h"

namespace dromlet::win32 {

std::wstring widen(std::string_view text, UINT codePage)
{
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string narrow(std::wstring_view text, UINT codePage)
{
    // Never a best fit, which would name another file: "?" for each
    // character the code page cannot hold, as a folder listing gives it.
    if (codePage == CP_ACP) return host::ansiName(text).text;
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    std::string bytes(
        static_cast<std::size_t>(::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                          nullptr);
    return bytes;
}

std::wstring wideWindowText(HWND window)
{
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
