#include "qt/hotkey_backends.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace dromlet::qt {

namespace {

constexpr xcb_keysym_t kKeysymF9 = 0xffc6;
constexpr xcb_keysym_t kKeysymNumLock = 0xff7f;
// The Windows key: X servers map Super to the fourth modifier.
constexpr std::uint16_t kModifier = XCB_MOD_MASK_4;

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* x11Connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = app ? app->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    return connection;
}

// Every keycode that yields `keysym` in any column of the keyboard mapping:
// a keyboard may carry F9 on more than one key.
std::vector<xcb_keycode_t> keycodesFor(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr),
        &std::free);
    std::vector<xcb_keycode_t> found;
    if (!mapping)
        return found;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int i = 0; i < count; ++i) {
        for (int column = 0; column < perKeycode; ++column) {
            if (keysyms[i * perKeycode + column] == keysym) {
                found.push_back(static_cast<xcb_keycode_t>(first + i));
                break;
            }
        }
    }
    return found;
}

// The modifier bit that NumLock sets in key events, 0 when no modifier
// carries it. Usually the second, but the server's modifier map decides.
std::uint16_t numLockMask(xcb_connection_t* connection)
{
    const std::vector<xcb_keycode_t> numLockKeys = keycodesFor(connection, kKeysymNumLock);
    XcbReply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr),
        &std::free);
    if (!map || numLockKeys.empty())
        return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = keycodes[modifier * perModifier + i];
            for (xcb_keycode_t numLock : numLockKeys) {
                if (code != 0 && code == numLock)
                    return static_cast<std::uint16_t>(1u << modifier);
            }
        }
    }
    return 0;
}

// The atom named `name`; XCB_ATOM_NONE when the server has none.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Grab {
    xcb_window_t root;
    xcb_keycode_t key;
    std::uint16_t modifiers;
};

// Holds passive grabs of Super + F9 on every root window. The server matches a
// grab's modifiers exactly, so the lock keys need grabs of their own.
class X11Hotkey final : public GlobalHotkey, public QAbstractNativeEventFilter {
public:
    X11Hotkey() { QCoreApplication::instance()->installNativeEventFilter(this); }

    ~X11Hotkey() override
    {
        release();
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool claim(QWidget* /*window: the grab belongs to the root window*/) override
    {
        if (!grabs_.empty())
            return true;
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return false;
        const std::vector<xcb_keycode_t> keys = keycodesFor(connection, kKeysymF9);
        if (keys.empty())
            return false;
        lockMask_ = XCB_MOD_MASK_LOCK | numLockMask(connection);

        std::vector<std::uint16_t> modifierSets{kModifier};
        for (std::uint16_t lock : {std::uint16_t(XCB_MOD_MASK_LOCK), std::uint16_t(lockMask_ & ~XCB_MOD_MASK_LOCK)}) {
            if (lock == 0)
                continue;
            for (std::size_t i = 0, n = modifierSets.size(); i < n; ++i)
                modifierSets.push_back(modifierSets[i] | lock);
        }

        struct Pending {
            Grab grab;
            xcb_void_cookie_t cookie;
        };
        std::vector<Pending> pending;
        for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem;
             xcb_screen_next(&roots)) {
            for (xcb_keycode_t key : keys) {
                for (std::uint16_t modifiers : modifierSets) {
                    const Grab grab{roots.data->root, key, modifiers};
                    pending.push_back({grab, xcb_grab_key_checked(connection, 0, grab.root, grab.modifiers,
                                                                  grab.key, XCB_GRAB_MODE_ASYNC,
                                                                  XCB_GRAB_MODE_ASYNC)});
                }
            }
        }
        // Another client holding any of the combinations answers with
        // BadAccess; collect every answer so none is left in the queue.
        connection_ = connection;
        bool refused = false;
        for (const Pending& p : pending) {
            if (xcb_generic_error_t* error = xcb_request_check(connection, p.cookie)) {
                refused = true;
                std::free(error);
            } else {
                grabs_.push_back(p.grab);
            }
        }
        if (refused) {
            release();
            return false;
        }
        return true;
    }

    void release() override
    {
        if (grabs_.empty())
            return;
        // The connection dies with the application; a grab on a dead one is
        // gone with it.
        if (connection_ == x11Connection()) {
            for (const Grab& grab : grabs_)
                xcb_ungrab_key(connection_, grab.key, grab.root, grab.modifiers);
            xcb_flush(connection_);
        }
        grabs_.clear();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override
    {
        if (grabs_.empty() || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
            return false;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Only the eight modifier bits count; the pointer buttons do not.
        const std::uint16_t modifiers = press->state & 0xff & ~lockMask_;
        if (modifiers != kModifier || !isGrabbed(press->event, press->detail))
            return false;
        // The person's own action, which lets what it starts come to the
        // front.
        pressTime_ = press->time;
        // Run the handler from the event loop rather than from inside Qt's
        // event dispatch, so it may open modal windows.
        QMetaObject::invokeMethod(this, [this] { emit pressed(); }, Qt::QueuedConnection);
        return true;
    }

    void bringToFront(QWidget* window) override
    {
        GlobalHotkey::bringToFront(window);
        // Qt asks for the focus as an application, which a window manager
        // that prevents focus stealing refuses to a program in the
        // background. Asked as a pager is (the EWMH's source indication 2),
        // on behalf of the person who pressed the key, the manager raises the
        // window, restores it when minimized and gives it the focus.
        xcb_connection_t* connection = x11Connection();
        if (!connection || !window->isVisible()) return;
        const auto handle = static_cast<xcb_window_t>(window->winId());
        const xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
        if (activeWindow == XCB_ATOM_NONE) return;
        for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem; xcb_screen_next(&roots)) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = handle;
            message.type = activeWindow;
            message.data.data32[0] = 2;
            message.data.data32[1] = pressTime_;
            message.data.data32[2] = XCB_NONE;
            xcb_send_event(connection, 0, roots.data->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
        }
        xcb_flush(connection);
    }

private:
    bool isGrabbed(xcb_window_t window, xcb_keycode_t key) const
    {
        for (const Grab& grab : grabs_) {
            if (grab.root == window && grab.key == key)
                return true;
        }
        return false;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_timestamp_t pressTime_ = XCB_CURRENT_TIME;
    std::vector<Grab> grabs_;
    std::uint16_t lockMask_ = XCB_MOD_MASK_LOCK;
};

} // namespace

std::unique_ptr<GlobalHotkey> detail::makeX11Hotkey()
{
    return std::make_unique<X11Hotkey>();
}

} // namespace dromlet::qt
