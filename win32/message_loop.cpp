/*
 * Pumps the calling thread's messages, offering each one to its top-level window as dialog
 * keyboard input before ordinary dispatch.
 */
#include "win32/message_loop.h"

#include <windows.h>

namespace dromlet::win32 {
namespace {

void dispatch(MSG& message)
{
    const HWND window = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (window && ::IsDialogMessageW(window, &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

} // namespace

int runMessageLoop()
{
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) dispatch(message);
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 1;
}

void runModalLoop(const bool& done)
{
    MSG message;
    while (!done) {
        // GetMessageW returns 0 on WM_QUIT and has then removed it, so it is posted again for the
        // outer loop to end too.
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}

} // namespace dromlet::win32
