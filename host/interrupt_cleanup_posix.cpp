// Named temporary files removed when a signal ends the process.

#include "host/file_system.h"
#include "host/temporary_registry.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace dromlet::host {
namespace {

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

} // namespace dromlet::host
