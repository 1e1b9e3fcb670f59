/*
 * Supplies the POSIX separator as a constant, so calls need no setup.
 */
#include "host/path_syntax.h"

namespace dromlet::host {

char folderSeparator()
{
    return '/';
}

} // namespace dromlet::host
