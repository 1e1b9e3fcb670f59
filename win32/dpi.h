#pragma once

// The monitor's DPI of a window and the outer size that gives a client area.
// The calls that know a window's own monitor came with Windows 10; on older
// systems the screen's DPI stands in.

#include "form/layout.h"

#include <windows.h>

namespace dromlet::win32 {

using form::Box;
using form::Size;
using form::scaled;

unsigned dpiOf(HWND window);

// The outer size of `window` (with its present styles) around a client area
// of `client` pixels at `dpi`.
Size outerSize(HWND window, Size client, unsigned dpi);

} // namespace dromlet::win32
