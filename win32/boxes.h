#pragma once

// The message box, the error box and the file-open dialog.

#include <optional>
#include <string>

#include <windows.h>

namespace dromlet::win32 {

inline constexpr const wchar_t* kApplicationTitle = L"Dromlet";

// Each box is owned by `owner`, which waits for it and which it stays in
// front of (a click on the owner cannot hide it), and is centred on the
// screen.

// The modal message box without icon. `text` is one of the engine's
// messages: its own words in UTF-8, followed after the first ": " by the
// name it concerns, when it concerns one, in the local 8-bit encoding.
// `details`, when not empty, is the box's second paragraph: what the text
// concerns and why.
void showMessage(HWND owner, const std::string& text, const std::string& details = {});

// The error box with the stop icon; `text` is in the local 8-bit encoding
// and gets the full-stop rule.
void showError(HWND owner, const std::string& text, const std::string& details = {});

// A modal question with "Yes" and "No", in the local 8-bit encoding; true
// for "Yes".
bool askYesNo(HWND owner, const std::string& text);

// The question before an unpack replaces newer files, `text` in UTF-8:
// "Replace" and "Cancel", "Cancel" the default and Esc's; true for
// "Replace". Comes to the front as every box does.
bool askToReplace(HWND owner, const std::string& text);

// The file-open dialog over `owner`, opened with `initial`; the chosen
// file's full path, which need not exist, or nothing when cancelled. It may
// leave the current folder at the folder it showed last.
std::optional<std::string> askOpenFile(HWND owner, const std::string& initial);

} // namespace dromlet::win32
