#pragma once

// The backends a Linux or other X11/Wayland host chooses between for Windows
// key + F9, and the choice itself. makePlatformHotkey() takes the portal on a
// Wayland desktop and the X11 grab everywhere else.

#include "qt/hotkey.h"

#include <chrono>
#include <memory>

namespace dromlet::qt::detail {

// Super + F9 grabbed on the X11 root windows of Qt's own xcb connection. Its
// claim() refuses when Qt is not on X11.
std::unique_ptr<GlobalHotkey> makeX11Hotkey();

// How long claim() waits for the desktop's portal before it gives up.
struct PortalWait {
    // A method's reply, and the answer to a request no person takes part in.
    std::chrono::milliseconds answer{std::chrono::seconds(25)};
    // The answer to binding the key, which the desktop may first put to the
    // user to confirm or change.
    std::chrono::milliseconds choice{std::chrono::minutes(3)};
};

// Super + F9 bound through the desktop's global-shortcuts portal on the
// session bus. Its claim() refuses when there is no such portal, when the
// portal or the user declines, and when no answer comes within `wait`.
std::unique_ptr<GlobalHotkey> makePortalHotkey(PortalWait wait = {});

// True when the desktop is a Wayland one, where an X11 grab sees no keys
// from other programs.
bool isWaylandSession();

} // namespace dromlet::qt::detail
