#pragma once

// The monitor's DPI of a window and the outer size that gives a client area.
// The calls that know a window's own monitor came with Windows 10; on older
// systems the screen's DPI stands in.

#include "win32/layout.h"

#include <windows.h>

namespace dromlet::win32 {

unsigned dpiOf(HWND window);

// The outer size of `window` (with its present styles) around a client area
// of `client` pixels at `dpi`.
Size outerSize(HWND window, Size client, unsigned dpi);

} // namespace dromlet::win32
