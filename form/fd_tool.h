#pragma once

// Handing a new container to the FD tool, the outside program "fd.exe".

#include <string>

namespace dromlet::form {

inline constexpr const char* kFdToolProgram = "fd.exe";

// The FD tool's parameter text for `container`: a blank, the container's
// name with its extension, a blank, its name without extension followed by
// ".fir". The name follows the last separator of the host's paths ("\" on
// Windows, "/" or "\" elsewhere). A name holding a blank is put in double
// quotes so that the tool receives it whole.
std::string fdToolParameters(const std::string& container);

// The folder the FD tool runs in: the container's, so that the names it gets
// name real files. Empty for a bare name (the current folder).
std::string fdToolFolder(const std::string& container);

// Starts the FD tool with `parameters` in `folder`, a window text as
// fdToolFolder gives it, and does not wait for it.
// A start that fails throws host::IoError with the host's reason.
void launchFdTool(const std::string& parameters, const std::string& folder);

} // namespace dromlet::form
