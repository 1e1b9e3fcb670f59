#include "qt/hotkey_backends.h"
#include "text/text.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QGuiApplication>
#include <QList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace dromlet::qt {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

const QString kShortcutId = QStringLiteral("start-action");
// In freedesktop's shortcut notation LOGO is the Windows key (Super),
// and the key is named by its XKB keysym.
const QString kPreferredTrigger = QStringLiteral("LOGO+F9");

// One element of the portal's shortcut lists, a(sa{sv}).
struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Hands a D-Bus signal, whole, to a function: QtDBus delivers signals only
// to slots.
class SignalSlot final : public QObject {
    Q_OBJECT
public:
    explicit SignalSlot(std::function<void(const QDBusMessage&)> take) : take_(std::move(take)) {}

public slots:
    void take(const QDBusMessage& message) { take_(message); }

private:
    std::function<void(const QDBusMessage&)> take_;
};

// The last element of the portal's request and session paths for this
// connection: its unique name without the ':' and with '_' for '.'.
QString senderElement(const QDBusConnection& bus)
{
    QString name = bus.baseService();
    if (name.startsWith(QLatin1Char(':'))) name.remove(0, 1);
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// The portal documents the session handle as a string that holds an object
// path; a portal sending it as an object path is understood as well.
QString pathIn(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// Whether the portal's answer to binding keeps the start action. An answer
// without the list is taken as binding what was asked; a list without the
// start action means the user left it unbound.
bool bindsStartAction(const QVariantMap& results)
{
    const auto found = results.constFind(QStringLiteral("shortcuts"));
    if (found == results.constEnd())
        return true;
    const auto bound = qdbus_cast<QList<Shortcut>>(*found);
    return std::any_of(bound.begin(), bound.end(), [](const Shortcut& s) { return s.id == kShortcutId; });
}

// Lets the desktop place its dialog over the window. A Wayland surface
// would need a handle exported through xdg-foreign, which Qt does not hand
// out, so there the dialog goes without a parent.
QString parentWindow(QWidget* window)
{
    if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
        return QStringLiteral("x11:") + QString::number(window->winId(), 16);
    return {};
}

// Holds one global-shortcuts session with the start action bound in it.
// The portal answers each request with a Response signal, possibly after
// asking the user; claim() runs the event loop until then, user input held
// back so the window cannot act on a half-made claim.
class PortalHotkey final : public GlobalHotkey {
public:
    explicit PortalHotkey(detail::PortalWait wait)
        : wait_(wait), activated_([this](const QDBusMessage& message) { onActivated(message); })
    {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
    }

    ~PortalHotkey() override { release(); }

    bool claim(QWidget* window) override
    {
        if (held_)
            return true;
        // Re-entered from a claim's own wait: the first one decides.
        if (cancelWait_)
            return false;
        if (!bus_.isConnected())
            return false;

        // Tokens are never reused within the process: a request the portal
        // never answered may still be alive under an earlier one.
        static int claims = 0;
        const QString number = QString::number(++claims);
        const QString sessionToken = QStringLiteral("dromlet_session_") + number;
        const QString expectedSession =
            kObject + QStringLiteral("/session/") + senderElement(bus_) + QLatin1Char('/') + sessionToken;
        QDBusMessage create = QDBusMessage::createMethodCall(kService, kObject, kShortcutsInterface,
                                                             QStringLiteral("CreateSession"));
        const QString createToken = QStringLiteral("dromlet_create_") + number;
        create << QVariantMap{{QStringLiteral("handle_token"), createToken},
                              {QStringLiteral("session_handle_token"), sessionToken}};
        const Answer created = request(create, createToken, wait_.answer);
        if (created.outcome == Outcome::Unanswered) {
            // The portal may still make the session; it must not outlive
            // the claim.
            close(expectedSession);
        }
        if (created.outcome != Outcome::Granted)
            return false;

        session_ = pathIn(created.results.value(QStringLiteral("session_handle")));
        if (session_.isEmpty()) session_ = expectedSession;
        bus_.connect(kService, kObject, kShortcutsInterface, QStringLiteral("Activated"), &activated_,
                     SLOT(take(QDBusMessage)));

        const QString bindToken = QStringLiteral("dromlet_bind_") + number;
        QDBusMessage bind = QDBusMessage::createMethodCall(kService, kObject, kShortcutsInterface,
                                                           QStringLiteral("BindShortcuts"));
        const QList<Shortcut> shortcuts{
            {kShortcutId,
             {{QStringLiteral("description"), QString::fromUtf8(text::tr("Start Pack or UnPack"))},
              {QStringLiteral("preferred_trigger"), kPreferredTrigger}}}};
        bind << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
             << parentWindow(window) << QVariantMap{{QStringLiteral("handle_token"), bindToken}};
        const Answer bound = request(bind, bindToken, wait_.choice);
        if (bound.outcome != Outcome::Granted || !bindsStartAction(bound.results)) {
            release();
            return false;
        }
        held_ = true;
        return true;
    }

    void release() override
    {
        // Ends a claim still waiting for the portal as unanswered.
        if (cancelWait_)
            cancelWait_();
        held_ = false;
        if (session_.isEmpty())
            return;
        bus_.disconnect(kService, kObject, kShortcutsInterface, QStringLiteral("Activated"), &activated_,
                        SLOT(take(QDBusMessage)));
        close(std::exchange(session_, QString()));
    }

private:
    enum class Outcome { Granted, Refused, Unanswered };
    struct Answer {
        Outcome outcome = Outcome::Unanswered;
        QVariantMap results;
    };

    // Sends `call`, whose options name `token` as handle_token, and waits up
    // to `limit` for the Response on the request object that token names.
    // An error reply counts as a refusal, the portal having made no request;
    // a reply that never came counts as no answer.
    Answer request(const QDBusMessage& call, const QString& token, std::chrono::milliseconds limit)
    {
        Answer answer;
        bool over = false;
        QEventLoop loop;
        const auto finish = [&](Outcome outcome, QVariantMap results = {}) {
            if (over) return;
            over = true;
            answer = {outcome, std::move(results)};
            loop.quit();
        };

        SignalSlot response([&](const QDBusMessage& message) {
            const QVariantList arguments = message.arguments();
            if (arguments.size() < 2) return;
            const uint code = arguments.at(0).toUInt();
            finish(code == 0 ? Outcome::Granted : Outcome::Refused,
                   qdbus_cast<QVariantMap>(arguments.at(1)));
        });
        // Listening before the call leaves no gap for the Response to slip
        // through.
        QString requestPath =
            kObject + QStringLiteral("/request/") + senderElement(bus_) + QLatin1Char('/') + token;
        const auto listen = [&](bool on) {
            if (on)
                bus_.connect(kService, requestPath, kRequestInterface, QStringLiteral("Response"), &response,
                             SLOT(take(QDBusMessage)));
            else
                bus_.disconnect(kService, requestPath, kRequestInterface, QStringLiteral("Response"), &response,
                                SLOT(take(QDBusMessage)));
        };
        listen(true);

        QDBusPendingCallWatcher reply(bus_.asyncCall(call, int(limit.count())));
        QObject::connect(&reply, &QDBusPendingCallWatcher::finished, &loop, [&] {
            const QDBusMessage message = reply.reply();
            if (message.type() != QDBusMessage::ReplyMessage || message.arguments().isEmpty()) {
                const bool noReply = message.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply");
                finish(noReply ? Outcome::Unanswered : Outcome::Refused);
                return;
            }
            // Portals older than the handle_token scheme pick their own path.
            const QString path = message.arguments().constFirst().value<QDBusObjectPath>().path();
            if (!path.isEmpty() && path != requestPath) {
                listen(false);
                requestPath = path;
                listen(true);
            }
        });
        QTimer::singleShot(limit, &loop, [&] { finish(Outcome::Unanswered); });

        cancelWait_ = [&] { finish(Outcome::Unanswered); };
        if (!over) loop.exec(QEventLoop::ExcludeUserInputEvents);
        cancelWait_ = nullptr;
        listen(false);
        return answer;
    }

    void close(const QString& session)
    {
        // No reply is awaited: a session the portal never made answers with
        // an error, and one it made is gone either way.
        bus_.send(QDBusMessage::createMethodCall(kService, session, kSessionInterface, QStringLiteral("Close")));
    }

    void onActivated(const QDBusMessage& message)
    {
        const QVariantList arguments = message.arguments();
        if (!held_ || arguments.size() < 2)
            return;
        if (pathIn(arguments.at(0)) != session_ || arguments.at(1).toString() != kShortcutId)
            return;
        // Delivered by the event loop already, never from inside a dispatch,
        // so the handler may open modal windows.
        emit pressed();
    }

    const detail::PortalWait wait_;
    QDBusConnection bus_ = QDBusConnection::sessionBus();
    SignalSlot activated_;
    QString session_;  // the session that may exist, empty when none
    bool held_ = false;
    std::function<void()> cancelWait_;  // set while a claim waits for the portal
};

} // namespace

std::unique_ptr<GlobalHotkey> detail::makePortalHotkey(PortalWait wait)
{
    return std::make_unique<PortalHotkey>(wait);
}

} // namespace dromlet::qt

#include "hotkey_portal.moc"
