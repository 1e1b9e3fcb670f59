// Interrupts on POSIX: named temporary files removed when a signal ends the
// process, and the catcher that lets work unwind on Ctrl-C and SIGTERM.

#include "host/interrupts.h"
#include "host/temporary_registry.h"

#include <atomic>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace dromlet::host {
namespace {

// Written by the signal handler, so lock-free.
std::atomic<int> requestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kCaught[] = {SIGINT, SIGTERM};
struct sigaction previous[std::size(kCaught)];

std::size_t slotOf(int signal)
{
    return signal == SIGINT ? 0 : 1;
}

extern "C" void noteRequest(int signal)
{
    int none = 0;
    if (requestedSignal.compare_exchange_strong(none, signal)) return;
    // Asked again before the work stopped: the earlier handling takes it,
    // once this handler has returned (the signal is blocked until then).
    ::sigaction(signal, &previous[slotOf(signal)], nullptr);
    ::raise(signal);
}


void onInterrupt(int signal)
{
    removeTemporaryFiles();
    // Ends the process as the signal would have: blocked while this handler
    // runs, it arrives again once it returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void removeTemporaryFiles() noexcept
{
    detail::removeRegistered([](int folder, const char* name) { ::unlinkat(folder, name, 0); });
}

void failWritesPastFileSizeLimit()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

void installInterruptCleanup()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        // An ignored signal stays ignored, and a handler of the program's
        // own stays in charge.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = onInterrupt;
        sigemptyset(&cleanup.sa_mask);
        ::sigaction(signal, &cleanup, nullptr);
    }
}

InterruptCatcher::InterruptCatcher()
{
    requestedSignal = 0;
    struct sigaction action {};
    action.sa_handler = noteRequest;
    sigemptyset(&action.sa_mask);
    // Restarted calls: the work sees the request at its next step, and no
    // read or write has to cope with EINTR on its account.
    action.sa_flags = SA_RESTART;
    for (const int signal : kCaught) ::sigaction(signal, &action, &previous[slotOf(signal)]);
}

InterruptCatcher::~InterruptCatcher()
{
    for (const int signal : kCaught) ::sigaction(signal, &previous[slotOf(signal)], nullptr);
}

Interrupt interruption()
{
    switch (requestedSignal.load()) {
    case 0: return Interrupt::None;
    case SIGINT: return Interrupt::Stop;
    default: return Interrupt::Terminate;
    }
}

} // namespace dromlet::host
