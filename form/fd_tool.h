#pragma once

// Handing a new container to the FD tool, the outside program "fd.exe".

#include <functional>
#include <string>

namespace dromlet::form {

inline constexpr const char* kFdToolProgram = "fd.exe";

// The FD tool's parameter text for `container`: a blank, the container's
// name with its extension, a blank, its name without extension followed by
// ".fir". A name holding a blank is put in double quotes so that the tool
// receives it whole.
std::string fdToolParameters(const std::string& container);

// Starts the FD tool with `parameters`; its outcome is not checked.
void launchFdTool(const std::string& parameters);

// The next launch is not made: the hook receives the program and the
// parameter text instead. One launch per hook; set null to drop it.
using LaunchHook = std::function<void(const std::string& program, const std::string& parameters)>;
void setNextLaunchHook(LaunchHook hook);

} // namespace dromlet::form
