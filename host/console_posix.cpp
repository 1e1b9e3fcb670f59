#include "host/console.h"

#include <unistd.h>

namespace dromlet::host {

Utf8Console::Utf8Console() = default;

Utf8Console::~Utf8Console() = default;

bool stderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) != 0;
}

} // namespace dromlet::host
