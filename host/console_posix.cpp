#include "host/console.h"

#include <atomic>
#include <csignal>
#include <iterator>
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

} // namespace

ConsoleWrite writeToConsole(std::FILE*, std::span<const TextPiece>)
{
    return ConsoleWrite::NotConsole;
}

bool stderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) != 0;
}

bool stdoutIsTerminal()
{
    return ::isatty(STDOUT_FILENO) != 0;
}

void failWritesToClosedPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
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
