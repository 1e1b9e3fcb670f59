#include "qt/launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace dromlet::qt {
namespace {

// A bus is looked for only where one has been set up for the session: Qt
// would otherwise try to start one of its own.
bool hasSessionBus()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

} // namespace

LauncherEntry::LauncherEntry(QString desktopEntry) : uri_(QStringLiteral("application://") + desktopEntry) {}

void LauncherEntry::showProgress(double share)
{
    if (shown_ && share == share_) return;
    update(share, true);
}

void LauncherEntry::hideProgress()
{
    if (!shown_) return;
    update(0, false);
}

void LauncherEntry::update(double share, bool visible)
{
    shown_ = visible;
    share_ = share;
    static const bool bus = hasSessionBus();
    if (!bus) return;
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) return;
    // The readers match the entry by the URI, whatever the object's path.
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/dromlet/dromlet/LauncherEntry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << uri_
           << QVariantMap{{QStringLiteral("progress"), share}, {QStringLiteral("progress-visible"), visible}};
    connection.send(signal);
}

} // namespace dromlet::qt
