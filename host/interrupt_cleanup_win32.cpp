// Named temporary files removed when the console interrupts the process.

#include "host/file_system.h"
#include "host/temporary_registry.h"

#include <windows.h>

#include <iterator>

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

// The temporary file's name, made from a name that converted exactly, into
// a buffer on the handler's stack: no allocation on the way.
void removeFile(int, const char* name)
{
    wchar_t wide[32768];
    const int length = ::MultiByteToWideChar(CP_ACP, 0, name, -1, wide, static_cast<int>(std::size(wide)));
    if (length > 0) ::DeleteFileW(wide);
}

} // namespace

void removeTemporaryFiles() noexcept
{
    detail::removeRegistered(removeFile);
}

void installInterruptCleanup()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace dromlet::host
