#include "host/console.h"

#include <cstdio>
#include <io.h>
#include <windows.h>

namespace dromlet::host {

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

} // namespace dromlet::host
