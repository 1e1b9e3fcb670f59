#pragma once

// Texts between the program's 8-bit strings and the wide-character API the
// window shows them through.

#include <string>
#include <string_view>

#include <windows.h>

namespace dromlet::win32 {

// `text` in the encoding `codePage` (the local 8-bit one by default, UTF-8
// with CP_UTF8) as UTF-16, and back. Back to the local 8-bit encoding, a
// character it cannot hold becomes "?" (never a look-alike), so such a name
// names no file rather than another one.
std::wstring widen(std::string_view text, UINT codePage = CP_ACP);
std::string narrow(std::wstring_view text, UINT codePage = CP_ACP);

// A window's text or caption as it is shown, and in the local 8-bit
// encoding, as file names are.
std::wstring wideWindowText(HWND window);
std::string windowText(HWND window);
void setWindowText(HWND window, const std::string& text);

} // namespace dromlet::win32
