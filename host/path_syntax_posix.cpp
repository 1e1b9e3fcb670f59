#include "host/path_syntax.h"
#include "host/posix_file.h"

#include <algorithm>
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

char folderSeparator()
{
    return syntax == PathSyntax::Host ? '/' : '\\';
}

std::string posix::nativePath(std::string path)
{
    if (syntax == PathSyntax::System) std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace dromlet::host
