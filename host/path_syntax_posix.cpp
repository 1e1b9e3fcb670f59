#include "host/path_syntax.h"
#include "host/posix_file.h"

#include <algorithm>

namespace dromlet::host {

char folderSeparator()
{
    return pathSyntax() == PathSyntax::Host ? '/' : '\\';
}

std::string posix::nativePath(std::string path)
{
    if (pathSyntax() == PathSyntax::System) std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace dromlet::host
