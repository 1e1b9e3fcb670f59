#include "form/fd_tool.h"

#include "container/name_split.h"
#include "host/launcher.h"

#include <utility>

namespace dromlet::form {
namespace {

LaunchHook nextLaunchHook;

// Names without a blank go in exactly as they stand.
std::string asArgument(const std::string& name)
{
    return name.find_first_of(" \t\"") == std::string::npos ? name : host::quoteArgument(name);
}

} // namespace

std::string fdToolParameters(const std::string& container)
{
    return " " + asArgument(GetFileNameAndExt(container)) + " " + asArgument(GetFileName(container) + ".fir");
}

void launchFdTool(const std::string& parameters)
{
    if (nextLaunchHook) {
        std::exchange(nextLaunchHook, nullptr)(kFdToolProgram, parameters);
        return;
    }
    host::openProgram(kFdToolProgram, parameters);
}

void setNextLaunchHook(LaunchHook hook)
{
    nextLaunchHook = std::move(hook);
}

} // namespace dromlet::form
