#pragma once

// A stand-in for the desktop's global-shortcuts portal: the documented
// methods of org.freedesktop.portal.GlobalShortcuts and
// org.freedesktop.portal.Session on /org/freedesktop/portal/desktop, each
// call recorded, answered as the test says, and Activated sent on demand.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace dromlet::qt::test {

class StandInPortal final : public QDBusVirtualObject {
    Q_OBJECT
public:
    struct Call {
        QString member;  // "CreateSession", "BindShortcuts", "Close"
        QString path;    // the object called
        QVariantMap options;
        // BindShortcuts: the session, each shortcut's id and properties,
        // and the parent window.
        QString session;
        QList<QPair<QString, QVariantMap>> shortcuts;
        QString parentWindow;
    };

    // Takes the portal's name on `bus`, a connection of its own.
    explicit StandInPortal(QDBusConnection bus);
    ~StandInPortal() override;

    // How the requests are answered: the Response code (0 granted, 1 the
    // user declined, 2 otherwise ended) or none at all.
    static constexpr int kSilent = -1;
    int createResponse = 0;
    int bindResponse = 0;
    // The ids reported bound; all the ids asked for when unset.
    std::optional<QStringList> boundIds;
    // Answers CreateSession with an error, as a portal without this
    // interface does.
    bool withoutInterface = false;

    QList<Call> calls;
    // Runs as each call is recorded, before it is answered.
    std::function<void(const Call&)> onCall;
    QStringList members() const;
    // The handle of the last session made.
    QString session;

    // The desktop reports the shortcut `id` of `sessionHandle` pressed.
    void activate(const QString& sessionHandle, const QString& id);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void record(const Call& call);
    void answer(const QDBusMessage& message);
    // Records a request-making call and replies with its request object.
    QString startRequest(const QDBusMessage& message, const Call& call);
    void respond(const QString& requestPath, int code, const QVariantMap& results);

    QDBusConnection bus_;
};

} // namespace dromlet::qt::test
