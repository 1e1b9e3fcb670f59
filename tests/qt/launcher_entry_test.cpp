// The work's progress on the launcher entry: while the window packs, the
// com.canonical.Unity.LauncherEntry signal carries the share for the
// program's desktop entry, and once the work has ended it hides the
// progress. Listened for on a private session bus.

#include "container/messages.h"
#include "hotkey_private_bus.h"
#include "qt/main_window.h"
#include "qt/test_hooks.h"
#include "qt_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <cstdio>

using dromlet::qt::TForm1;
namespace gt = dromlet::qt::test;

// Subscribes to the launcher signal, packs one file by clicking the window's button, then checks
// the recorded series of updates from first to last. The slot gathers what arrives during the run
// in two lists, which the test reads only once the hiding update is in. The main function sets up
// the private bus before the application object exists, so the session bus used here is that one.
class LauncherEntryTest : public QObject {
    Q_OBJECT

public slots:
    // Appends to both lists on each call, so the same index in each belongs to one signal.
    void updated(const QString& uri, const QVariantMap& properties)
    {
        uris.append(uri);
        updates.append(properties);
    }

private:
    QStringList uris;
    QList<QVariantMap> updates;

private slots:
    void packShowsItsShareThenHidesIt()
    {
        // The empty service and path match any sender and object. Subscribing comes before the
        // click because D-Bus does not replay signals sent earlier.
        QVERIFY(QDBusConnection::sessionBus().connect(QString(), QString(),
                                                      QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                      QStringLiteral("Update"), this,
                                                      SLOT(updated(QString, QVariantMap))));
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("src"))));
        gt::writeBytes(dir.filePath(QStringLiteral("src/a.bin")), QByteArray(1 << 20, 'a'));
        TForm1 form(dir.path());
        form.cb2->setChecked(false);
        form.Edit1->setText(dir.filePath(QStringLiteral("out.fir")));
        form.Edit2->setText(dir.filePath(QStringLiteral("src")));
        gt::Shown shown;
        shown.arm();
        QTest::mouseClick(form.Button3, Qt::LeftButton);
        QVERIFY(gt::waitForWork(form));
        QCOMPARE(shown.messages, QStringList{QString::fromUtf8(dromlet::messages::kPacked)});

        // Signals arrive through the event loop, so the last may still be on its way when the work
        // is done; this keeps handling events until it is in.
        QTRY_VERIFY(!updates.isEmpty() && !updates.last().value(QStringLiteral("progress-visible")).toBool());
        QCOMPARE(uris.first(), QStringLiteral("application://dromlet.desktop"));
        QVERIFY(uris.count(uris.first()) == uris.size());
        QVERIFY(updates.first().value(QStringLiteral("progress-visible")).toBool());
        QCOMPARE(updates.first().value(QStringLiteral("progress")).toDouble(), 0.0);
        // Shares in order, the whole of it last before it is hidden.
        double before = -1;
        // Leaves out the last update, the one that hides the progress. Shares of 0, 0.5 and 1
        // followed by a hide take `before` from -1 to 1; a lone hide would leave it at -1 and fail
        // below.
        for (qsizetype i = 0; i + 1 < updates.size(); ++i) {
            const double share = updates[i].value(QStringLiteral("progress")).toDouble();
            QVERIFY(share >= before && share <= 1.0);
            before = share;
        }
        QCOMPARE(before, 1.0);
        dromlet::qt::resetTestHooks();
    }
};

int main(int argc, char** argv)
{
    // Before anything reads DBUS_SESSION_BUS_ADDRESS.
    const gt::PrivateSessionBus bus;
    if (bus.address().isEmpty()) {
        std::fprintf(stderr, "no private session bus: %s\n", qPrintable(bus.error()));
        return 1;
    }
    // A platform chosen by the caller is kept; the default must be set before QApplication reads
    // it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dromlet"));
    LauncherEntryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "launcher_entry_test.moc"
