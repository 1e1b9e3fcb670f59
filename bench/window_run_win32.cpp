// Runs one start action through the Win32 window, as its hotkey does, for
// timing it against fir.exe under Wine (bench/throughput times the Qt
// window's with window_run). The window is not shown; its closing message
// box is read and closed as it opens, and its text printed. No settings file
// is read or written.
//
//   window_run_win32 pack FOLDER CONTAINER
//   window_run_win32 unpack CONTAINER FOLDER
//   window_run_win32 startup   (the window made, its message box shown and
//                               closed, and the window gone: what the
//                               others pay besides the work itself)

#include "container/messages.h"
#include "win32/main_window.h"

#include <commctrl.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

HHOOK boxHook = nullptr;
std::wstring said;

// Reads the text of each message box as it is activated, then closes it.
LRESULT CALLBACK readBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t kind[16] = {};
        ::GetClassNameW(box, kind, 16);
        if (std::wcscmp(kind, L"#32770") == 0) {
            wchar_t text[2048] = {};
            ::GetDlgItemTextW(box, 0xFFFF, text, 2048);
            said = text;
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return ::CallNextHookEx(boxHook, code, wParam, lParam);
}

std::string utf8(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const bool pack = argc == 4 && std::strcmp(argv[1], "pack") == 0;
    const bool unpack = argc == 4 && std::strcmp(argv[1], "unpack") == 0;
    const bool startup = argc == 2 && std::strcmp(argv[1], "startup") == 0;
    boxHook = ::SetWindowsHookExW(WH_CBT, readBox, nullptr, ::GetCurrentThreadId());
    if (!pack && !unpack && !startup) {
        std::fputs("usage: window_run_win32 pack FOLDER CONTAINER | unpack CONTAINER FOLDER | startup\n", stderr);
        return 2;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    namespace ids = dromlet::form::form1;
    // A settings file in a folder that does not exist: none is read.
    dromlet::win32::TForm1 window("Z:\\nonexistent\\dromlet-bench\\config.txt");
    if (startup) {
        window.showMessage(dromlet::messages::kPacked);
        return said.empty() ? 1 : 0;
    }
    window.setChecked(ids::cb2, false);
    if (unpack) window.setChecked(ids::rb2, true);
    window.setText(ids::Edit1, argv[pack ? 3 : 2]);
    window.setText(ids::Edit2, argv[pack ? 2 : 3]);

    ::SendMessageW(window.handle(), WM_HOTKEY, dromlet::win32::kHotkeyId, 0);
    // The work runs on its own thread; its end is told on this one.
    MSG message;
    while (!window.idle() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::UnhookWindowsHookEx(boxHook);
    const std::string text = utf8(said);
    std::printf("%s\n", text.c_str());
    return text == (pack ? dromlet::messages::kPacked : dromlet::messages::kUnpacked) ? 0 : 1;
}
