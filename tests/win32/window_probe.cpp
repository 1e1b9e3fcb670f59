// Lists the visible top-level windows with the controls inside them, from
// the front to the back, for the end-to-end check to read what a window or
// a box shows, and last the window in the foreground:
//   window <process id> <class> "<title>"[ owned by <class> "<title>"][ minimized]
//     <class> "<text>"          (one line per control, checked ones marked)
//       item "<text>"           (one line per row of a list box)
//   foreground <class> "<title>"   (when there is one)
// `window_probe minimize CLASS` minimizes the top-level windows of that
// class instead, as a click on their minimize button would.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// In UTF-8. WM_GETTEXT rather than GetWindowText: it reads the controls of
// other processes too.
std::string textOf(HWND window)
{
    wchar_t text[1024] = L"";
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    char bytes[4096] = "";
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

std::string classOf(HWND window)
{
    char name[256] = "";
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

BOOL CALLBACK listControl(HWND control, LPARAM)
{
    DWORD_PTR state = 0;
    ::SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
    const bool isButton = classOf(control) == "Button";
    std::printf("  %s \"%s\"%s\n", classOf(control).c_str(), textOf(control).c_str(),
                isButton && state == BST_CHECKED ? " checked" : "");
    if (classOf(control) == "ListBox") {
        DWORD_PTR rows = 0;
        ::SendMessageTimeoutW(control, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &rows);
        for (DWORD_PTR row = 0; row < rows && row < 1000; ++row) {
            wchar_t text[1024] = L"";
            DWORD_PTR length = 0;
            ::SendMessageTimeoutW(control, LB_GETTEXTLEN, row, 0, SMTO_ABORTIFHUNG, 2000, &length);
            if (length < 1024)
                ::SendMessageTimeoutW(control, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                                      2000, nullptr);
            char bytes[4096] = "";
            ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
            std::printf("    item \"%s\"\n", bytes);
        }
    }
    return TRUE;
}

BOOL CALLBACK listWindow(HWND window, LPARAM)
{
    if (!::IsWindowVisible(window)) return TRUE;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    std::string owned;
    if (const HWND owner = ::GetWindow(window, GW_OWNER))
        owned = " owned by " + classOf(owner) + " \"" + textOf(owner) + "\"";
    std::printf("window %lu %s \"%s\"%s%s\n", static_cast<unsigned long>(process), classOf(window).c_str(),
                textOf(window).c_str(), owned.c_str(), ::IsIconic(window) ? " minimized" : "");
    ::EnumChildWindows(window, listControl, 0);
    return TRUE;
}

BOOL CALLBACK minimizeWindow(HWND window, LPARAM className)
{
    if (classOf(window) == reinterpret_cast<const char*>(className))
        ::SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "minimize") {
        ::EnumWindows(minimizeWindow, reinterpret_cast<LPARAM>(argv[2]));
        return 0;
    }
    ::EnumWindows(listWindow, 0);
    if (const HWND foreground = ::GetForegroundWindow())
        std::printf("foreground %s \"%s\"\n", classOf(foreground).c_str(), textOf(foreground).c_str());
    return 0;
}
