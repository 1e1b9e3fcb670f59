#include "form/fd_tool.h"

#include "container/name_split.h"
#include "form/test_hooks.h"
#include "form/window_path.h"
#include "host/command_line.h"
#include "host/launcher.h"
#include "host/path_syntax.h"

#include <utility>

namespace dromlet::form {
namespace {

LaunchHook nextLaunchHook;

// Names without a blank go in exactly as they stand.
std::string asArgument(const std::string& name)
{
    return name.find_first_of(" \t\"") == std::string::npos ? name : host::quoteArgument(name);
}

// Where the container's own name begins: after the last separator of the
// host path it names ("\" on Windows, "/" or "\" elsewhere).
std::size_t nameStart(const std::string& container)
{
    const std::size_t separator = hostPath(container).find_last_of(host::folderSeparator());
    return separator == std::string::npos ? 0 : separator + 1;
}

} // namespace

std::string fdToolParameters(const std::string& container)
{
    // With the folder cut off first, the record's splitting (at "\" only)
    // sees the bare name.
    const std::string name = container.substr(nameStart(container));
    // Appended piece by piece: `" " + std::string&&` makes MinGW's GCC 12
    // warn of an overlapping copy that cannot happen.
    std::string parameters = " ";
    parameters += asArgument(GetFileNameAndExt(name));
    parameters += ' ';
    parameters += asArgument(GetFileName(name) + ".fir");
    return parameters;
}

std::string fdToolFolder(const std::string& container)
{
    return container.substr(0, nameStart(container));
}

void launchFdTool(const std::string& parameters, const std::string& folder)
{
    if (nextLaunchHook) {
        std::exchange(nextLaunchHook, nullptr)(kFdToolProgram, parameters, folder);
        return;
    }
    host::openProgram(kFdToolProgram, parameters, hostPath(folder));
}

void setNextLaunchHook(LaunchHook hook)
{
    nextLaunchHook = std::move(hook);
}

} // namespace dromlet::form
