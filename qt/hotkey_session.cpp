#include "qt/hotkey_backends.h"

#include <QGuiApplication>

namespace dromlet::qt {

bool detail::isWaylandSession()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")) || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    // The login's type says nothing about an X server Qt was pointed at on
    // its own (a nested or virtual one started from a Wayland login): that
    // server's grabs see its keys.
    return platform != QLatin1String("xcb") && qgetenv("XDG_SESSION_TYPE") == "wayland";
}

std::unique_ptr<GlobalHotkey> detail::makePlatformHotkey()
{
    if (isWaylandSession())
        return makePortalHotkey();
    return makeX11Hotkey();
}

} // namespace dromlet::qt
