/*
 * Escapes names by the ANSI code page that GetACP reports at each call.
 */
#include "host/ansi_names_win32.h"
#include "host/name_display.h"

#include <windows.h>

namespace dromlet::host {

std::string escapeName(std::string_view name)
{
    return escapeAnsiName(name, ::GetACP());
}

} // namespace dromlet::host
