#pragma once

// The message box, the error box and the file-open dialog.

#include <optional>
#include <string>

#include <windows.h>

namespace dromlet::win32 {

inline constexpr const wchar_t* kApplicationTitle = L"Dromlet";

// The modal message box without icon, centred on the screen; `text` is UTF-8.
void showMessage(const std::string& text);

// The error box with the stop icon; `text` is in the local 8-bit encoding
// and gets the full-stop rule.
void showError(const std::string& text);

// A modal question with "Yes" and "No", in the local 8-bit encoding; true
// for "Yes".
bool askYesNo(const std::string& text);

// The file-open dialog over `owner`, opened with `initial`; the chosen
// file's full path, which need not exist, or nothing when cancelled. It may
// leave the current folder at the folder it showed last.
std::optional<std::string> askOpenFile(HWND owner, const std::string& initial);

} // namespace dromlet::win32
