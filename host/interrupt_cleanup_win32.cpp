// Named temporary files removed when the console interrupts the process.

#include "host/file_system.h"
#include "host/temporary_registry.h"

#include <windows.h>

namespace dromlet::host {
namespace {

// Runs on a thread of its own. Returning FALSE hands the event on to the
// default handler, which ends the process; the files were opened shared for
// deletion, and go when it closes them.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: removeTemporaryFiles(); break;
    default: break;
    }
    return FALSE;
}

} // namespace

void removeTemporaryFiles() noexcept
{
    detail::removeRegistered([](int, const char* name) { ::DeleteFileA(name); });
}

void installInterruptCleanup()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace dromlet::host
