#include "win32/boxes.h"

#include "host/io_error.h"
#include "win32/text.h"

#include <commdlg.h>

#include <vector>

namespace dromlet::win32 {
namespace {

// No owner, so the box is centred on the screen; task-modal, so every
// window of the program waits for it, as it would for the owner's box.
int runBox(const std::wstring& text, UINT kind)
{
    return ::MessageBoxW(nullptr, text.c_str(), kApplicationTitle, MB_TASKMODAL | MB_SETFOREGROUND | kind);
}

} // namespace

void showMessage(const std::string& text)
{
    runBox(widen(text, CP_UTF8), MB_OK);
}

void showError(const std::string& text)
{
    runBox(widen(host::withFullStop(text)), MB_OK | MB_ICONSTOP);
}

bool askYesNo(const std::string& text)
{
    return runBox(widen(text), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::optional<std::string> askOpenFile(HWND owner, const std::string& initial)
{
    std::vector<char> file(32768, '\0');
    initial.copy(file.data(), file.size() - 1);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // Without OFN_NOCHANGEDIR: the dialog moves the current folder, and
    // without OFN_FILEMUSTEXIST a new container can be named here.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!::GetOpenFileNameA(&dialog)) return std::nullopt;
    return std::string(file.data());
}

} // namespace dromlet::win32
