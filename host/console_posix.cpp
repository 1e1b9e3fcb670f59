#include "host/console.h"

#include <csignal>
#include <unistd.h>

namespace dromlet::host {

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

} // namespace dromlet::host
