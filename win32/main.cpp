// dromlet.exe: the window program on Windows.

#include "form/settings_file.h"
#include "win32/main_window.h"
#include "win32/message_loop.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show)
{
    // The shell's folder icons and the file dialog want COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    // Read now: the settings stay in the folder the program was started
    // from, wherever the file dialog moves the current folder later.
    std::string here(::GetCurrentDirectoryA(0, nullptr), '\0');
    here.resize(::GetCurrentDirectoryA(static_cast<DWORD>(here.size()), here.data()));
    if (here.empty() || here.back() != '\\') here += '\\';

    int status = 0;
    {
        dromlet::win32::TForm1 window(here + dromlet::form::kSettingsFileName);
        ::ShowWindow(window.handle(), show);
        status = dromlet::win32::runMessageLoop();
    }
    ::CoUninitialize();
    return status;
}
