#pragma once

// Knobs that tests turn on the form logic. The product never calls them.

#include <functional>
#include <string>

namespace dromlet::form {

// The next launch is not made: the hook receives the program, the parameter
// text and the folder instead. One launch per hook; set null to drop it.
using LaunchHook = std::function<void(const std::string& program, const std::string& parameters,
                                      const std::string& folder)>;
void setNextLaunchHook(LaunchHook hook);

} // namespace dromlet::form
