#include "host/console.h"

#include <atomic>
#include <cstdio>
#include <io.h>
#include <windows.h>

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

} // namespace

Utf8Console::Utf8Console() : previousCodePage_(::GetConsoleOutputCP())
{
    // 0 when the process has no console.
    if (previousCodePage_ != 0) ::SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (previousCodePage_ != 0) ::SetConsoleOutputCP(previousCodePage_);
}

bool stderrIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

bool stdoutIsTerminal()
{
    return _isatty(_fileno(stdout)) != 0;
}

void failWritesToClosedPipes() {}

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
