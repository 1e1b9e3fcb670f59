#pragma once

// Every handler of the windows runs inside runHandler: an error that leaves
// it is shown in the error box and the program goes on with the next event.
// No exception ever reaches Qt.

#include <functional>

namespace dromlet::gui {

// Runs `handler`; returns false when an error left it (after showing it).
bool runHandler(const std::function<void()>& handler) noexcept;

} // namespace dromlet::gui
