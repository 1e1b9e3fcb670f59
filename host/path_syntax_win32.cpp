#include "host/path_syntax.h"

namespace dromlet::host {

// Windows' own separator is the system's.
char folderSeparator()
{
    return '\\';
}

} // namespace dromlet::host
