#include "win32/boxes.h"

#include "form/unpack_question.h"
#include "host/io_error.h"
#include "text/text.h"
#include "win32/text.h"

#include <commdlg.h>

#include <utility>
#include <vector>

namespace dromlet::win32 {
namespace {

// The system centres a message box on the screen, whatever its owner.
int runBox(HWND owner, const std::wstring& text, UINT kind)
{
    return ::MessageBoxW(owner, text.c_str(), kApplicationTitle, MB_APPLMODAL | MB_SETFOREGROUND | kind);
}

} // namespace

// The text, and under it, after an empty line, the details.
std::wstring withDetails(std::wstring text, const std::string& details)
{
    if (!details.empty()) text += L"\n\n" + widen(details);
    return text;
}

void showMessage(HWND owner, const std::string& text, const std::string& details)
{
    runBox(owner, withDetails(widen(text), details), MB_OK);
}

void showError(HWND owner, const std::string& text, const std::string& details)
{
    runBox(owner, withDetails(widen(host::withFullStop(text)), details), MB_OK | MB_ICONSTOP);
}

bool askYesNo(HWND owner, const std::string& text)
{
    return runBox(owner, widen(text), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

namespace {

// The captions the next message box of this thread gets for its OK and
// Cancel buttons, set as it is activated: MessageBoxW names them itself.
HHOOK captionHook = nullptr;
std::wstring okCaption;
std::wstring cancelCaption;

LRESULT CALLBACK renameButtons(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        ::SetDlgItemTextW(box, IDOK, okCaption.c_str());
        ::SetDlgItemTextW(box, IDCANCEL, cancelCaption.c_str());
        ::UnhookWindowsHookEx(std::exchange(captionHook, nullptr));
        return 0;
    }
    return ::CallNextHookEx(captionHook, code, wParam, lParam);
}

} // namespace

bool askToReplace(HWND owner, const std::string& text)
{
    okCaption = widen(text::tr(form::kReplaceButton));
    cancelCaption = widen(text::tr(form::kCancelButton));
    captionHook = ::SetWindowsHookExW(WH_CBT, renameButtons, nullptr, ::GetCurrentThreadId());
    const int answer = runBox(owner, widen(text), MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
    if (captionHook) ::UnhookWindowsHookEx(std::exchange(captionHook, nullptr));
    return answer == IDOK;
}

std::optional<std::string> askOpenFile(HWND owner, const std::string& initial)
{
    std::vector<wchar_t> file(32768, L'\0');
    widen(initial).copy(file.data(), file.size() - 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // Without OFN_NOCHANGEDIR: the dialog moves the current folder, and
    // without OFN_FILEMUSTEXIST a new container can be named here.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
    return narrow(file.data());
}

} // namespace dromlet::win32
