/*
 * Finds a window's DPI and the outer size its client area needs. The newer calls are looked up in
 * user32.dll at run time and kept after the first use, so the program still starts on a Windows
 * without them, where the older calls answer instead.
 */
#include "win32/dpi.h"

namespace dromlet::win32 {
namespace {

template <class Function>
Function fromUser32(const char* name)
{
    // Gives null when the system has no such function; callers must test for it before calling.
    const FARPROC address = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

} // namespace

unsigned dpiOf(HWND window)
{
    static const auto getDpiForWindow = fromUser32<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow) {
        // A DPI of 0 means the call failed, and the screen's value is used instead.
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

Size outerSize(HWND window, Size client, unsigned dpi)
{
    static const auto adjustForDpi = fromUser32<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    RECT rect{0, 0, client.width, client.height};
    if (adjustForDpi)
        adjustForDpi(&rect, style, FALSE, exStyle, dpi);
    else
        ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    // The frame grows the rectangle outwards, so left and top turn negative: a 400 by 300 client
    // that becomes (-8, -31, 408, 308) gives 416 by 339.
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace dromlet::win32
