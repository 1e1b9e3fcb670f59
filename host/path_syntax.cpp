/*
 * Keeps one process-wide path syntax, atomic so that threads may read it during a change.
 */
#include "host/path_syntax.h"

#include <atomic>

namespace dromlet::host {
namespace {

std::atomic<PathSyntax> syntax{PathSyntax::System};

} // namespace

void usePathSyntax(PathSyntax chosen)
{
    syntax = chosen;
}

PathSyntax pathSyntax()
{
    return syntax;
}

} // namespace dromlet::host
