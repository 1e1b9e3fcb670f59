#pragma once

// The system-wide key combination Windows key (Super) + F9, behind one small
// interface. hotkey_session.cpp chooses the backend by the desktop:
// hotkey_x11.cpp claims the key on the X11 root window, hotkey_portal.cpp
// binds it through a Wayland desktop's global-shortcuts portal.

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace dromlet::qt {

class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    ~GlobalHotkey() override = default;

    // Claims Windows key + F9 for the whole desktop on behalf of `window`.
    // Returns false, and holds nothing, when the system refuses: another
    // program (or another copy of this one) holds the key, the desktop or
    // its user declines it, or there is no desktop session to claim it from
    // (a Wayland desktop without the global-shortcuts portal, the offscreen
    // platform). On a Wayland desktop the answer may take a while, since the
    // desktop may let the user confirm or change the key first: meanwhile
    // the event loop runs with user input held back. Claiming again while
    // already holding the key is harmless.
    virtual bool claim(QWidget* window) = 0;

    // Lets the key go. Safe when nothing is held; a claim still waiting for
    // the desktop ends refused.
    virtual void release() = 0;

    // Brings `window`, a shown top-level window of this program, in front of
    // the other programs' windows with the focus, restoring it when it is
    // minimized: for what a press started while another program had the
    // focus. A desktop lets a program in the background do that only on
    // behalf of the person at the keys; a backend says so where the desktop
    // has a way to. By default Qt is asked, which a desktop may decline.
    virtual void bringToFront(QWidget* window);

signals:
    // The key was pressed while held, auto-repeat included. Delivered through
    // the event loop, never from inside the platform's event dispatch, so a
    // handler may open modal windows.
    void pressed();
};

// The backend built for this host.
std::unique_ptr<GlobalHotkey> makeGlobalHotkey();

// Tests: the next makeGlobalHotkey() call returns what `factory` makes; the
// hook is used once and then cleared. An empty function clears it.
void setNextGlobalHotkey(std::function<std::unique_ptr<GlobalHotkey>()> factory);

namespace detail {
// Defined by the backend the build picked; makeGlobalHotkey() calls it when
// no test hook is set.
std::unique_ptr<GlobalHotkey> makePlatformHotkey();
} // namespace detail

} // namespace dromlet::qt
