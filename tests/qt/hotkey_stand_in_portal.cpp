/*
 * Plays the portal's side of its request protocol: a call is answered at once with the path of a
 * request object, and the outcome follows as a Response signal on that path. handleMessage queues
 * each call to the object's own thread, where answer sorts it by interface and member, records it
 * and replies as the public fields say. The test reads the records and the session handle, and
 * sends presses itself through activate.
 */
#include "hotkey_stand_in_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMetaObject>

namespace dromlet::qt::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

using Shortcuts = QList<QPair<QString, QVariantMap>>;

// Where the portal puts the objects a caller's tokens name.
QString objectFor(const QString& kind, const QDBusMessage& call, const QString& token)
{
    // A caller's bus name such as ":1.42" becomes "1_42", so its request token "t" gives
    // "/org/freedesktop/portal/desktop/request/1_42/t".
    QString sender = call.service();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kObject + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') + token;
}

} // namespace

StandInPortal::StandInPortal(QDBusConnection bus) : bus_(std::move(bus))
{
    // QtDBus can neither read nor send these nested types until they are registered.
    qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
    qDBusRegisterMetaType<Shortcuts>();
    // SubPath brings calls on the session objects below this path here too, which Close needs. The
    // object is in place before the name is taken, so whoever sees the name can already call it.
    bus_.registerVirtualObject(kObject, this, QDBusConnection::SubPath);
    bus_.registerService(kService);
}

StandInPortal::~StandInPortal()
{
    bus_.unregisterService(kService);
    bus_.unregisterObject(kObject, QDBusConnection::UnregisterTree);
}

QStringList StandInPortal::members() const
{
    QStringList names;
    for (const Call& call : calls) names << call.member;
    return names;
}

void StandInPortal::activate(const QString& sessionHandle, const QString& id)
{
    QDBusMessage signal = QDBusMessage::createSignal(kObject, kShortcutsInterface, QStringLiteral("Activated"));
    // The argument types form the signal's signature, so the handle must go as an object path and
    // the number as 64 bits.
    signal << QVariant::fromValue(QDBusObjectPath(sessionHandle)) << id << quint64(1234) << QVariantMap{};
    bus_.send(signal);
}

QString StandInPortal::introspect(const QString& /*path*/) const
{
    return {};
}

bool StandInPortal::handleMessage(const QDBusMessage& message, const QDBusConnection& /*connection*/)
{
    // Answered from the test's own thread, wherever QtDBus hands the call
    // over, so the records need no lock.
    QMetaObject::invokeMethod(this, [this, message] { answer(message); }, Qt::QueuedConnection);
    // True tells QtDBus the call is taken, so it sends no error of its own while the answer is
    // still queued.
    return true;
}

void StandInPortal::record(const Call& call)
{
    // Stored first, so the hook already finds the call in the list.
    calls << call;
    if (onCall) onCall(call);
}

void StandInPortal::answer(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    Call call{message.member(), message.path(), {}, {}, {}, {}};

    if (message.interface() == kSessionInterface && message.member() == QLatin1String("Close")) {
        record(call);
        bus_.send(message.createReply());
        return;
    }
    // Close has been dealt with above, so it works even when withoutInterface is set.
    if (message.interface() != kShortcutsInterface || withoutInterface) {
        bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                           QStringLiteral("No such method")));
        record(call);
        return;
    }
    if (message.member() == QLatin1String("CreateSession") && arguments.size() == 1) {
        call.options = qdbus_cast<QVariantMap>(arguments.at(0));
        const QString requestPath = startRequest(message, call);
        // A silent portal has still replied with the request path; only the Response never comes.
        if (createResponse == kSilent) return;
        QVariantMap results;
        // Only a granted request replaces the session handle; after a refusal it keeps its former
        // value.
        if (createResponse == 0) {
            session = objectFor(QStringLiteral("session"), message,
                                call.options.value("session_handle_token").toString());
            results.insert(QStringLiteral("session_handle"), session);
        }
        respond(requestPath, createResponse, results);
        return;
    }
    if (message.member() == QLatin1String("BindShortcuts") && arguments.size() == 4) {
        call.session = arguments.at(0).value<QDBusObjectPath>().path();
        call.shortcuts = qdbus_cast<Shortcuts>(arguments.at(1));
        call.parentWindow = arguments.at(2).toString();
        call.options = qdbus_cast<QVariantMap>(arguments.at(3));
        const QString requestPath = startRequest(message, call);
        if (bindResponse == kSilent) return;
        Shortcuts bound;
        for (const auto& [id, properties] : call.shortcuts) {
            // An unset boundIds grants every id asked for, while an empty list grants none: the
            // Response can then carry code 0 with an empty shortcut list.
            if (!boundIds || boundIds->contains(id))
                bound.append({id, {{QStringLiteral("description"), properties.value("description")},
                                   {QStringLiteral("trigger_description"), QStringLiteral("Super+F9")}}});
        }
        QVariantMap results;
        if (bindResponse == 0) results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
        respond(requestPath, bindResponse, results);
        return;
    }
    record(call);
    bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                       QStringLiteral("Unexpected arguments")));
}

QString StandInPortal::startRequest(const QDBusMessage& message, const Call& call)
{
    record(call);
    const QString requestPath =
        objectFor(QStringLiteral("request"), message, call.options.value("handle_token").toString());
    // Sent ahead of the Response on the same connection, so the caller learns the path before the
    // outcome arrives.
    bus_.send(message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath))));
    return requestPath;
}

void StandInPortal::respond(const QString& requestPath, int code, const QVariantMap& results)
{
    QDBusMessage signal = QDBusMessage::createSignal(requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                                                     QStringLiteral("Response"));
    // The code goes out unsigned, as the Response signal is declared; a plain int would change the
    // signature.
    signal << uint(code) << results;
    bus_.send(signal);
}

} // namespace dromlet::qt::test
