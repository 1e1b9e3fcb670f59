#pragma once

// Knobs that tests turn on the form logic. The product never calls them.

#include <chrono>
#include <functional>
#include <string>

namespace dromlet::form {

// The next launch is not made: the hook receives the program, the parameter
// text and the folder instead. One launch per hook; set null to drop it.
using LaunchHook = std::function<void(const std::string& program, const std::string& parameters,
                                      const std::string& folder)>;
void setNextLaunchHook(LaunchHook hook);

// Where the work reads the time it spaces what it posts by (every
// MainForm::kNewsPeriod): `clock` instead of the steady clock until it is
// set null again. Called on the work's thread; set it while no work runs.
using Clock = std::function<std::chrono::steady_clock::time_point()>;
void setNewsClock(Clock clock);

// Runs on the work's thread each time the work comes to wait, before a step
// that shows, for the stop question to be answered; set null to drop it.
// Set it while no work runs.
void setHeldHook(std::function<void()> hook);

} // namespace dromlet::form
