// Windows key + F9 on a Wayland desktop: the key bound through a stand-in
// global-shortcuts portal on a private session bus. What is asked of the
// portal, a press running the start action, the session closed on release,
// and every way the portal can refuse giving the refusal message.

#include "container/messages.h"
#include "hotkey_private_bus.h"
#include "hotkey_stand_in_portal.h"
#include "qt/hotkey.h"
#include "qt/hotkey_backends.h"
#include "qt/main_window.h"
#include "qt/test_hooks.h"
#include "qt_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <memory>

using dromlet::qt::GlobalHotkey;
using dromlet::qt::TForm1;
using dromlet::qt::test::StandInPortal;
namespace gt = dromlet::qt::test;
using namespace std::chrono_literals;

namespace {

const QString kRefused = QStringLiteral("Unable to Register WIN+F9 hotkey!");

// The one shortcut the window binds.
QString boundId(const StandInPortal& portal)
{
    for (const StandInPortal::Call& call : portal.calls) {
        if (call.member == QLatin1String("BindShortcuts") && !call.shortcuts.isEmpty())
            return call.shortcuts.constFirst().first;
    }
    return {};
}

} // namespace

class HotkeyPortalTest : public QObject {
    Q_OBJECT

private:
    QDBusConnection portalBus_{QString()};
    std::unique_ptr<StandInPortal> portal_;
    std::unique_ptr<QTemporaryDir> dir_;
    gt::Shown shown_;

private slots:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        portalBus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in portal"));
        QVERIFY(portalBus_.isConnected());
    }

    void init()
    {
        portal_ = std::make_unique<StandInPortal>(portalBus_);
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        shown_ = {};
    }

    void cleanup()
    {
        portal_.reset();
        dromlet::qt::resetTestHooks();
        dromlet::qt::setNextGlobalHotkey(nullptr);
    }

    // The key asked for, what the portal is told, presses of the bound
    // shortcut in this session only, and the session closed on release.
    void bindsOneShortcutAndClosesTheSession()
    {
        const auto key = dromlet::qt::makeGlobalHotkey();
        QSignalSpy presses(key.get(), &GlobalHotkey::pressed);
        QVERIFY(key->claim(nullptr));
        QVERIFY(key->claim(nullptr));  // held already: nothing more is asked

        QCOMPARE(portal_->members(), (QStringList{"CreateSession", "BindShortcuts"}));
        const StandInPortal::Call& create = portal_->calls.at(0);
        QVERIFY(!create.options.value("handle_token").toString().isEmpty());
        QVERIFY(!create.options.value("session_handle_token").toString().isEmpty());
        QVERIFY(!portal_->session.isEmpty());
        const StandInPortal::Call& bind = portal_->calls.at(1);
        QCOMPARE(bind.session, portal_->session);
        QCOMPARE(bind.shortcuts.size(), 1);
        const QVariantMap shortcut = bind.shortcuts.constFirst().second;
        QCOMPARE(shortcut.value("preferred_trigger").toString(), QStringLiteral("LOGO+F9"));
        QVERIFY(!shortcut.value("description").toString().isEmpty());
        QVERIFY(!bind.options.value("handle_token").toString().isEmpty());
        QVERIFY(bind.options.value("handle_token") != create.options.value("handle_token"));

        // The signals arrive in order: once the real press is in, the two
        // before it have been looked at and passed over.
        const QString id = boundId(*portal_);
        portal_->activate(portal_->session + QStringLiteral("_other"), id);
        portal_->activate(portal_->session, id + QStringLiteral("-other"));
        portal_->activate(portal_->session, id);
        QTRY_COMPARE(presses.size(), 1);
        portal_->activate(portal_->session, id);
        QTRY_COMPARE(presses.size(), 2);

        const QString session = portal_->session;
        key->release();
        QTRY_COMPARE(portal_->members(), (QStringList{"CreateSession", "BindShortcuts", "Close"}));
        QCOMPARE(portal_->calls.at(2).path, session);
        key->release();  // nothing held: nothing more is sent

        // A new claim makes a new session.
        QVERIFY(key->claim(nullptr));
        QCOMPARE(portal_->members().mid(3), (QStringList{"CreateSession", "BindShortcuts"}));
        QVERIFY(portal_->session != session);
    }

    // Letting go while the desktop is still asking the user ends the claim
    // unheld, whatever the portal answers afterwards, and closes the session.
    void releaseWhileBindingEndsTheClaim()
    {
        const auto key = dromlet::qt::makeGlobalHotkey();
        QSignalSpy presses(key.get(), &GlobalHotkey::pressed);
        portal_->onCall = [&key](const StandInPortal::Call& call) {
            if (call.member == QLatin1String("BindShortcuts")) key->release();
        };
        QVERIFY(!key->claim(nullptr));
        QTRY_COMPARE(portal_->members(), (QStringList{"CreateSession", "BindShortcuts", "Close"}));
        QCOMPARE(portal_->calls.at(2).path, portal_->session);

        // A press the portal still sends for the closed session is not
        // taken; the later one of a new claim is.
        portal_->onCall = nullptr;
        const QString closed = portal_->session;
        const QString id = boundId(*portal_);
        portal_->activate(closed, id);
        QVERIFY(key->claim(nullptr));
        portal_->activate(portal_->session, id);
        QTRY_COMPARE(presses.size(), 1);
    }

    // Checking "Use Win+F9" on the window binds the key; the desktop's
    // press packs; closing the window closes the session.
    void pressRunsTheStartAction()
    {
        shown_.arm();
        TForm1 form(dir_->path());
        const QString src = dir_->filePath("src");
        QVERIFY(QDir().mkdir(src));
        gt::writeBytes(src + "/a.txt", "alpha");
        const QString container = dir_->filePath("out.fir");
        form.cb2->setChecked(false);
        form.Edit1->setText(container);
        form.Edit2->setText(src);

        form.cb1->setChecked(true);
        QVERIFY(shown_.messages.isEmpty());
        QCOMPARE(portal_->members(), (QStringList{"CreateSession", "BindShortcuts"}));

        portal_->activate(portal_->session, boundId(*portal_));
        QTRY_COMPARE(shown_.messages, QStringList{QString::fromUtf8(dromlet::messages::kPacked)});
        QCOMPARE(gt::readBytes(container), gt::expectedContainer({{"a.txt", "alpha"}}));

        const QString session = portal_->session;
        QVERIFY(form.FormClose());
        QTRY_COMPARE(portal_->members().size(), 3);
        QCOMPARE(portal_->calls.at(2).member, QStringLiteral("Close"));
        QCOMPARE(portal_->calls.at(2).path, session);
    }

    void refusal_data()
    {
        QTest::addColumn<int>("createResponse");
        QTest::addColumn<int>("bindResponse");
        QTest::addColumn<bool>("bindsNothing");
        QTest::addColumn<bool>("withoutInterface");
        QTest::addColumn<bool>("noPortal");
        QTest::addColumn<QStringList>("calls");

        const int silent = StandInPortal::kSilent;
        const QStringList created{"CreateSession"};
        const QStringList bound{"CreateSession", "BindShortcuts", "Close"};
        QTest::newRow("session declined by the user") << 1 << 0 << false << false << false << created;
        QTest::newRow("session ended otherwise") << 2 << 0 << false << false << false << created;
        QTest::newRow("binding declined by the user") << 0 << 1 << false << false << false << bound;
        QTest::newRow("binding ended otherwise") << 0 << 2 << false << false << false << bound;
        QTest::newRow("the user bound nothing") << 0 << 0 << true << false << false << bound;
        QTest::newRow("no global shortcuts") << 0 << 0 << false << true << false << created;
        QTest::newRow("no portal") << 0 << 0 << false << false << true << QStringList{};
        QTest::newRow("no answer to the session")
            << silent << 0 << false << false << false << QStringList{"CreateSession", "Close"};
        QTest::newRow("no answer to the binding") << 0 << silent << false << false << false << bound;
    }

    // Every refusal is told with the message, leaves the box checked, and
    // leaves no session behind.
    void refusal()
    {
        QFETCH(int, createResponse);
        QFETCH(int, bindResponse);
        QFETCH(bool, bindsNothing);
        QFETCH(bool, withoutInterface);
        QFETCH(bool, noPortal);
        QFETCH(QStringList, calls);

        portal_->createResponse = createResponse;
        portal_->bindResponse = bindResponse;
        if (bindsNothing) portal_->boundIds = QStringList{};
        portal_->withoutInterface = withoutInterface;
        if (noPortal) portal_.reset();
        // Only the wait that is meant to run out is cut short.
        dromlet::qt::detail::PortalWait wait;
        if (createResponse == StandInPortal::kSilent) wait.answer = 100ms;
        if (bindResponse == StandInPortal::kSilent) wait.choice = 100ms;
        dromlet::qt::setNextGlobalHotkey([wait] { return dromlet::qt::detail::makePortalHotkey(wait); });

        TForm1 form(dir_->path());
        shown_.arm();
        form.cb1->setChecked(true);
        QCOMPARE(shown_.messages, QStringList{kRefused});
        QVERIFY(form.cb1->isChecked());
        if (portal_) {
            QTRY_COMPARE(portal_->members(), calls);
            // What is closed is the session the portal made or would make.
            if (calls.endsWith("Close") && calls.size() > 1) {
                const QString sessionToken =
                    portal_->calls.at(0).options.value("session_handle_token").toString();
                QVERIFY(portal_->calls.last().path.endsWith(QLatin1Char('/') + sessionToken));
            }
        }
        QVERIFY(form.FormClose());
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A Wayland desktop: the window goes to the portal for the key.
    qputenv("WAYLAND_DISPLAY", "wayland-stand-in");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dromlet"));
    HotkeyPortalTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hotkey_portal_test.moc"
