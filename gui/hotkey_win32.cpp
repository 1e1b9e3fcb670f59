#include "gui/hotkey.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <memory>

namespace dromlet::gui {

namespace {

// Registers Windows key + F9 for the window's handle. No MOD_NOREPEAT: the
// keyboard's auto-repeat sends further WM_HOTKEY messages, each one a press.
class Win32Hotkey final : public GlobalHotkey, public QAbstractNativeEventFilter {
public:
    Win32Hotkey() { QCoreApplication::instance()->installNativeEventFilter(this); }

    ~Win32Hotkey() override
    {
        release();
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool claim(QWidget* window) override
    {
        if (window_)
            return true;
        if (!window)
            return false;
        const HWND handle = reinterpret_cast<HWND>(window->winId());
        if (!RegisterHotKey(handle, kId, MOD_WIN, VK_F9))
            return false;
        window_ = handle;
        return true;
    }

    void release() override
    {
        if (!window_)
            return;
        UnregisterHotKey(window_, kId);
        window_ = nullptr;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (!window_ || eventType != "windows_generic_MSG")
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        // The key and modifier half of lParam is not looked at: the
        // identifier alone says it is ours.
        if (msg->message != WM_HOTKEY || msg->hwnd != window_ || msg->wParam != WPARAM(kId))
            return false;
        // Run the handler from the event loop rather than from inside the
        // native dispatch, so it may open modal windows.
        QMetaObject::invokeMethod(this, [this] { emit pressed(); }, Qt::QueuedConnection);
        if (result)
            *result = 0;
        return true;
    }

private:
    HWND window_ = nullptr;
};

} // namespace

std::unique_ptr<GlobalHotkey> detail::makePlatformHotkey()
{
    return std::make_unique<Win32Hotkey>();
}

} // namespace dromlet::gui
