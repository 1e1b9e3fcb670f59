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

// The folder the FD tool starts in, so that the names it gets name real
// files: `container`'s text up to and including its last "\" or "/"; empty
// (the current folder) for a bare name.
std::string fdToolFolder(const std::string& container);

// Starts the FD tool with `parameters` in `folder`; its outcome is not
// checked.
void launchFdTool(const std::string& parameters, const std::string& folder);

// The next launch is not made: the hook receives the program, the parameter
// text and the folder instead. One launch per hook; set null to drop it.
using LaunchHook =
    std::function<void(const std::string& program, const std::string& parameters, const std::string& folder)>;
void setNextLaunchHook(LaunchHook hook);

} // namespace dromlet::form
