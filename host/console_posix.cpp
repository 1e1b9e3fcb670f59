/*
 * Tells terminals from other output; it writes no text itself.
 */
#include "host/console.h"

#include <cerrno>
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

bool readerGone(std::FILE*, int error)
{
    return error == EPIPE;
}

void failWritesToClosedPipes()
{
    // Left at its default, SIGPIPE would end the process before readerGone() could be given EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace dromlet::host
