// Interrupts on Windows: named temporary files removed when a console event
// ends the process, and the catcher that lets work unwind on Ctrl-C and the
// console's close.

#include "host/interrupts.h"
#include "host/temporary_registry.h"

#include <windows.h>

#include <atomic>
#include <iterator>

namespace dromlet::host {
namespace {

std::atomic<Interrupt> requested{Interrupt::None};
// Set once the work has unwound: a close event's handler waits for it.
HANDLE workEnded = nullptr;

// Runs on a thread of its own, which the system starts for each event.
BOOL WINAPI noteRequest(DWORD event)
{
    const bool stop = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    Interrupt none = Interrupt::None;
    const bool first = requested.compare_exchange_strong(none, stop ? Interrupt::Stop : Interrupt::Terminate);
    if (stop) return first ? TRUE : FALSE;  // FALSE: the next handler (by default the end) takes it
    // The process ends as soon as this returns: give the work its time.
    if (workEnded != nullptr) ::WaitForSingleObject(workEnded, INFINITE);
    return TRUE;
}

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
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, static_cast<int>(std::size(wide)));
    if (length > 0) ::DeleteFileW(wide);
}

} // namespace

void removeTemporaryFiles() noexcept
{
    detail::removeRegistered(removeFile);
}

void failWritesPastFileSizeLimit()
{
    // No such signal here.
}

void installInterruptCleanup()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptCatcher::InterruptCatcher()
{
    requested = Interrupt::None;
    if (workEnded == nullptr)
        workEnded = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    else
        ::ResetEvent(workEnded);
    ::SetConsoleCtrlHandler(noteRequest, TRUE);
}

InterruptCatcher::~InterruptCatcher()
{
    ::SetConsoleCtrlHandler(noteRequest, FALSE);
    // Kept for a later catcher rather than closed: a handler thread may be
    // about to wait on it.
    if (workEnded != nullptr) ::SetEvent(workEnded);
}

Interrupt interruption()
{
    return requested.load();
}

} // namespace dromlet::host
