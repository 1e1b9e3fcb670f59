// "Use Win+F9" and the key itself, with a fake key in place of the system's:
// claiming and releasing as the box changes, the refusal message, release
// before the settings are saved, and a press running the start action; and
// which desktop the system's key is claimed from.

#include "container/messages.h"
#include "qt/boxes.h"
#include "qt/hotkey.h"
#include "qt/hotkey_backends.h"
#include "qt/main_window.h"
#include "qt/test_hooks.h"
#include "qt_test_main.h"
#include "qt_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using dromlet::qt::GlobalHotkey;
using dromlet::qt::TForm1;
namespace gt = dromlet::qt::test;

namespace {

const QString kRefused = QStringLiteral("Unable to Register WIN+F9 hotkey!");

// Records what the window asks of the key; refuses claims when told to.
class FakeHotkey final : public GlobalHotkey {
public:
    bool claim(QWidget* window) override
    {
        calls << QStringLiteral("claim");
        claimedFor = window;
        return !refuse;
    }
    void release() override
    {
        calls << QStringLiteral("release");
        if (onRelease) onRelease();
    }
    void press() { emit pressed(); }
    void bringToFront(QWidget* window) override
    {
        fronted << QString::fromLatin1(window->metaObject()->className());
        GlobalHotkey::bringToFront(window);
    }

    QStringList calls;
    QStringList fronted;  // the class of each window brought to the front
    QWidget* claimedFor = nullptr;
    bool refuse = false;
    std::function<void()> onRelease;
};

// Sets an environment variable (unsets it when `value` is empty) for as long
// as it lives.
class EnvironmentSet {
public:
    EnvironmentSet(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        set(value, !value.isEmpty());
    }
    ~EnvironmentSet() { set(old_, had_); }
    EnvironmentSet(const EnvironmentSet&) = delete;
    EnvironmentSet& operator=(const EnvironmentSet&) = delete;

private:
    void set(const QByteArray& value, bool present) const
    {
        if (present)
            qputenv(name_, value);
        else
            qunsetenv(name_);
    }

    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

class HotkeyTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    gt::Shown shown_;
    FakeHotkey* key_ = nullptr;  // owned by the window

    // A window over `config` (five lines, or none when empty) with the fake
    // key, which refuses claims when `refuse` is set.
    std::unique_ptr<TForm1> makeForm(const QByteArray& config = {}, bool refuse = false)
    {
        if (!config.isEmpty()) gt::writeBytes(dir_->filePath("config.txt"), config);
        dromlet::qt::setNextGlobalHotkey([this, refuse] {
            auto key = std::make_unique<FakeHotkey>();
            key->refuse = refuse;
            key_ = key.get();
            return key;
        });
        shown_.arm();
        return std::make_unique<TForm1>(dir_->path());
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        shown_ = {};
        key_ = nullptr;
    }

    void cleanup()
    {
        dromlet::qt::resetTestHooks();
    }

    void checkBox_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("claimed") << false << QStringList{"claim", "release"} << QStringList{};
        QTest::newRow("refused") << true << QStringList{"claim", "release"} << QStringList{kRefused};
    }

    // Checking claims the key (a refusal is told and leaves the box checked),
    // clearing releases it.
    void checkBox()
    {
        QFETCH(bool, refuse);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, messages);

        const auto form = makeForm({}, refuse);
        QVERIFY(key_->calls.isEmpty());
        shown_.arm();
        form->cb1->setChecked(true);
        QCOMPARE(key_->claimedFor, form.get());
        QCOMPARE(shown_.messages, messages);
        QVERIFY(form->cb1->isChecked());
        form->cb1->setChecked(false);
        QCOMPARE(key_->calls, calls);
        QCOMPARE(shown_.messages, messages);
    }

    void settingsLoadClaimsAtStartUp_data()
    {
        QTest::addColumn<QByteArray>("line5");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("on") << QByteArray("1") << false << QStringList{"claim"} << QStringList{};
        QTest::newRow("on, refused") << QByteArray("1") << true << QStringList{"claim"} << QStringList{kRefused};
        QTest::newRow("off") << QByteArray("0") << false << QStringList{} << QStringList{};
        QTest::newRow("not exactly 1") << QByteArray("1 ") << false << QStringList{} << QStringList{};
    }

    void settingsLoadClaimsAtStartUp()
    {
        QFETCH(QByteArray, line5);
        QFETCH(bool, refuse);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, messages);

        const auto form = makeForm("a.fir\r\nsrc\r\n0\r\n0\r\n" + line5 + "\r\n", refuse);
        QCOMPARE(key_->calls, calls);
        QCOMPARE(shown_.messages, messages);
        if (!calls.isEmpty()) QCOMPARE(key_->claimedFor, form.get());
    }

    // The key is let go before the settings are written, also when the box
    // is clear and when the save fails.
    void closeReleasesBeforeSaving()
    {
        const auto form = makeForm("a.fir\r\nsrc\r\n0\r\n0\r\n1\r\n");
        const QString config = dir_->filePath("config.txt");
        QVERIFY(QFile::remove(config));
        bool savedBeforeRelease = true;
        key_->onRelease = [&] { savedBeforeRelease = QFile::exists(config); };
        QVERIFY(form->FormClose());
        QCOMPARE(key_->calls, (QStringList{"claim", "release"}));
        QVERIFY(!savedBeforeRelease);
        QVERIFY(gt::readBytes(config).endsWith("\r\n1\r\n"));

        // A folder in the way of the settings file: the save fails, the key
        // is released all the same.
        form->cb1->setChecked(false);
        QVERIFY(QFile::remove(config));
        QVERIFY(QDir().mkdir(config));
        key_->calls.clear();
        shown_.arm();
        QVERIFY(!form->FormClose());
        QCOMPARE(key_->calls, QStringList{"release"});
        QCOMPARE(shown_.errors.size(), 1);
    }

    // A press does what "Start Pack" / "Start UnPack" does with the edits as
    // they are.
    void pressRunsTheStartAction()
    {
        const auto form = makeForm();
        const QString src = dir_->filePath("src");
        QVERIFY(QDir().mkdir(src));
        gt::writeBytes(src + "/a.txt", "alpha");
        const QString container = dir_->filePath("out.fir");
        form->cb2->setChecked(false);

        form->Edit1->setText(container);
        form->Edit2->setText(src);
        key_->press();
        QVERIFY(gt::waitForWork(*form));
        QCOMPARE(shown_.messages, QStringList{QString::fromUtf8(dromlet::messages::kPacked)});
        QCOMPARE(form->Edit2->text(), src + "\\");
        QCOMPARE(form->lb1->count(), 2);
        QCOMPARE(gt::readBytes(container), gt::expectedContainer({{"a.txt", "alpha"}}));

        const QString out = dir_->filePath("out");
        QVERIFY(QDir().mkdir(out));
        form->rb2->setChecked(true);
        form->Edit2->setText(out);
        shown_.arm();
        key_->press();
        QVERIFY(gt::waitForWork(*form));
        QCOMPARE(shown_.messages.last(), QString::fromUtf8(dromlet::messages::kUnpacked));
        QCOMPARE(gt::readBytes(out + "/a.txt"), QByteArray("alpha"));
    }

    // The closing box of what a press started comes to the front, with the
    // window it belongs to restored from minimized first: another program
    // may have the focus. A click's box is left to the desktop.
    void boxOfAPressComesToTheFront()
    {
        const auto form = makeForm();
        const QString src = dir_->filePath("src");
        QVERIFY(QDir().mkdir(src));
        gt::writeBytes(src + "/a.txt", "alpha");
        form->cb2->setChecked(false);
        form->Edit1->setText(dir_->filePath("out.fir"));
        form->Edit2->setText(src);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->showMinimized();
        // The real box, answered once it is up.
        dromlet::qt::setNextMessageHook(nullptr);
        QStringList boxes;
        bool minimizedWithBoxUp = true;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            boxes << box->text();
            minimizedWithBoxUp = form->isMinimized();
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(10);

        key_->press();
        QVERIFY(gt::waitForWork(*form));
        QCOMPARE(boxes, QStringList{QString::fromUtf8(dromlet::messages::kPacked)});
        QCOMPARE(key_->fronted, (QStringList{"dromlet::qt::TForm1", "QMessageBox"}));
        QVERIFY(!minimizedWithBoxUp);

        key_->fronted.clear();
        form->Button3Click();
        QVERIFY(gt::waitForWork(*form));
        QCOMPARE(boxes.size(), 2);
        QVERIFY(key_->fronted.isEmpty());
    }

    // The question before a press's unpack replaces newer work comes to the
    // front as the closing box does; "Cancel" is its default.
    void questionOfAPressComesToTheFront()
    {
        const auto form = makeForm();
        const QString out = dir_->filePath("out");
        QVERIFY(QDir().mkdir(out));
        const QString container = dir_->filePath("box.fir");
        gt::writeBytes(container, gt::expectedContainer({{"a.txt", "alpha"}}));
        gt::writeBytes(out + "/a.txt", "edited");
        QFile edited(out + "/a.txt");
        QVERIFY(edited.open(QIODevice::ReadWrite));
        QVERIFY(edited.setFileTime(QFileInfo(container).lastModified().addSecs(60), QFileDevice::FileModificationTime));
        edited.close();
        form->rb2->setChecked(true);
        form->Edit1->setText(container);
        form->Edit2->setText(out);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QString asked;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            asked = box->text();
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancel"));
            box->defaultButton()->click();
        });
        answer.start(10);

        key_->press();
        QVERIFY(gt::waitForWork(*form));
        QCOMPARE(asked, "1 file in " + out + " was changed after box.fir was made and would be replaced: a.txt");
        QCOMPARE(key_->fronted, (QStringList{"dromlet::qt::TForm1", "QMessageBox"}));
        QCOMPARE(gt::readBytes(out + "/a.txt"), QByteArray("edited"));
        QVERIFY(shown_.messages.isEmpty());
    }

    void waylandSession_data()
    {
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<bool>("wayland");

        QTest::newRow("neither") << QByteArray() << QByteArray() << false;
        QTest::newRow("X11 login") << QByteArray() << QByteArray("x11") << false;
        QTest::newRow("Wayland display") << QByteArray("wayland-0") << QByteArray() << true;
        QTest::newRow("Wayland login") << QByteArray() << QByteArray("wayland") << true;
    }

    // Which desktop the key is claimed from, told by the environment while
    // Qt itself is on neither (the offscreen platform).
    void waylandSession()
    {
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(bool, wayland);

        const EnvironmentSet display("WAYLAND_DISPLAY", waylandDisplay);
        const EnvironmentSet session("XDG_SESSION_TYPE", sessionType);
        QCOMPARE(dromlet::qt::detail::isWaylandSession(), wayland);
    }

    // Without an X11 display (here the offscreen platform) and outside a
    // Wayland desktop the system's key refuses like a held one: the message,
    // never a crash.
    void noDisplayRefusesTheRealKey()
    {
        const EnvironmentSet display("WAYLAND_DISPLAY", {});
        const EnvironmentSet session("XDG_SESSION_TYPE", {});
        gt::writeBytes(dir_->filePath("config.txt"), "a.fir\r\nsrc\r\n0\r\n0\r\n1\r\n");
        shown_.arm();
        TForm1 form(dir_->path());
        QCOMPARE(shown_.messages, QStringList{kRefused});
        QVERIFY(form.cb1->isChecked());
        QVERIFY(form.FormClose());

        const auto key = dromlet::qt::makeGlobalHotkey();
        QVERIFY(!key->claim(nullptr));
        key->release();
    }
};

DROMLET_QT_TEST_MAIN(HotkeyTest)
#include "hotkey_test.moc"
