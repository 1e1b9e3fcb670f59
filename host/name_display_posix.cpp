#include "host/name_display.h"

namespace dromlet::host {

// Names are taken as UTF-8 here, as the terminal and the window take them.
std::string escapeName(std::string_view name)
{
    return escapeControls(name);
}

} // namespace dromlet::host
