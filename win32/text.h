#pragma once

// Texts between the program's strings, UTF-8 as on every host, and the
// wide-character API the window shows them through.

#include <string>
#include <string_view>

#include <windows.h>

namespace dromlet::win32 {

// `text`, UTF-8, as UTF-16, and back. Back to UTF-8, a lone surrogate
// becomes "?", so such a name names no file rather than another one.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// A window's text or caption as it is shown, and in UTF-8, as file names
// are.
std::wstring wideWindowText(HWND window);
std::string windowText(HWND window);
void setWindowText(HWND window, const std::string& text);

} // namespace dromlet::win32
