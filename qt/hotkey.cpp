/*
 * Picks the hotkey object's source, a stored factory or the platform backend, and raises windows
 * through Qt alone.
 */
#include "qt/hotkey.h"

#include <QWidget>

#include <utility>

namespace dromlet::qt {

namespace {
std::function<std::unique_ptr<GlobalHotkey>()>& nextHotkey()
{
    static std::function<std::unique_ptr<GlobalHotkey>()> factory;
    return factory;
}
} // namespace

void GlobalHotkey::bringToFront(QWidget* window)
{
    // Only the minimized bit is cleared, so a maximized window returns maximized.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

std::unique_ptr<GlobalHotkey> makeGlobalHotkey()
{
    // The slot is emptied before the factory runs, so a factory calling back here reaches the
    // backend.
    if (auto factory = std::exchange(nextHotkey(), nullptr))
        return factory();
    return detail::makePlatformHotkey();
}

void setNextGlobalHotkey(std::function<std::unique_ptr<GlobalHotkey>()> factory)
{
    nextHotkey() = std::move(factory);
}

} // namespace dromlet::qt
