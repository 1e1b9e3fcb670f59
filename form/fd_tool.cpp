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

std::string fdToolFolder(const std::string& container)
{
    // "/" separates on Windows too, so both count on every host.
    const std::size_t end = container.find_last_of("\\/");
    return end == std::string::npos ? std::string() : container.substr(0, end + 1);
}

void launchFdTool(const std::string& parameters, const std::string& folder)
{
    if (nextLaunchHook) {
        std::exchange(nextLaunchHook, nullptr)(kFdToolProgram, parameters, folder);
        return;
    }
    host::openProgram(kFdToolProgram, parameters, folder);
}

void setNextLaunchHook(LaunchHook hook)
{
    nextLaunchHook = std::move(hook);
}

} // namespace dromlet::form
