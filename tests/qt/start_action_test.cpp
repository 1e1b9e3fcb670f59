// The start action through the window: pack and unpack, the checks that make
// it do nothing, the FD tool launch, errors, and a second start while one
// runs.

#include "container/messages.h"
#include "form/fd_tool.h"
#include "form/test_hooks.h"
#include "qt/boxes.h"
#include "qt/main_window.h"
#include "qt/test_hooks.h"
#include "qt_test_main.h"
#include "qt_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>

using dromlet::qt::TForm1;
namespace gt = dromlet::qt::test;

namespace {
const QString kPacked = QString::fromUtf8(dromlet::messages::kPacked);
const QString kUnpacked = QString::fromUtf8(dromlet::messages::kUnpacked);
} // namespace

class StartActionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    gt::Shown shown_;
    QString src_;        // the folder packed: a.txt, b.bin
    QString container_;  // where the window writes

    QString path(const QString& name) const { return dir_->filePath(name); }
    static std::vector<gt::Member> fixture() { return {{"a.txt", "alpha"}, {"b.bin", QByteArray(3000, '\x5a')}}; }
    QLineEdit* edit1() const { return form_->Edit1; }
    QLineEdit* edit2() const { return form_->Edit2; }

    void start()
    {
        shown_.arm();
        QTest::mouseClick(form_->Button3, Qt::LeftButton);
        QVERIFY(gt::waitForWork(*form_));
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        shown_ = {};
        src_ = path("src");
        QVERIFY(QDir().mkpath(src_));
        for (const gt::Member& member : fixture()) gt::writeBytes(src_ + '/' + member.name, member.data);
        container_ = path("out.fir");
        form_ = std::make_unique<TForm1>(path("config"));
        // "\" is the separator the window's paths are built with on every
        // host, so the FD tool gets the bare names.
        edit1()->setText(dir_->path() + "\\out.fir");
        edit2()->setText(src_);
    }

    void cleanup()
    {
        form_.reset();
        dir_.reset();
        dromlet::qt::resetTestHooks();
    }

    void packWritesTheContainerAndLaunchesTheTool()
    {
        start();
        QVERIFY(shown_.errors.isEmpty());
        QCOMPARE(shown_.messages, QStringList{kPacked});
        QVERIFY(shown_.errors.isEmpty());
        QCOMPARE(edit2()->text(), src_ + "\\");
        QCOMPARE(gt::readBytes(container_), gt::expectedContainer(fixture()));
        QCOMPARE(form_->lb1->count(), 3);
        QCOMPARE(form_->lb1->item(0)->text(), QStringLiteral(".."));
        QCOMPARE(shown_.launches, QStringList{"fd.exe| out.fir out.fir|" + dir_->path() + "\\"});
        QVERIFY(!form_->busy());
    }

    // Many small members go through the pack's read ahead, more of them than
    // it holds at once: the window writes the bytes the format gives for
    // them, in the listing's order, and lists every row.
    void packOfManySmallFilesGivesTheirBytes()
    {
        std::vector<gt::Member> members = fixture();
        for (int i = 0; i < 1500; ++i) {
            const QByteArray name = "m" + QByteArray::number(1000 + i) + ".bin";
            const QByteArray data(i % 9 * 700 + i % 3, static_cast<char>('a' + i % 26));
            gt::writeBytes(src_ + '/' + QString::fromLatin1(name), data);
            members.push_back({name, data});
        }
        start();
        QCOMPARE(shown_.messages, QStringList{kPacked});
        QCOMPARE(gt::readBytes(container_), gt::expectedContainer(members));
        QCOMPARE(form_->lb1->count(), 1503);
    }

    // A name that is not text would come back from the container as another
    // name (its bytes read in a code page): the pack refuses it, writes no
    // container and starts nothing.
    void packRefusesNamesThatAreNotText()
    {
        std::ofstream(src_.toLocal8Bit().toStdString() + "/\xff\xfe.bin") << "odd";
        start();
        QCOMPARE(shown_.errors, QStringList{"Name not in UTF-8, which names are stored in here: \\xFF\\xFE.bin\n"
                                            "Problems found: 1. Nothing was written."});
        QVERIFY(shown_.messages.isEmpty());
        QVERIFY(!QFile::exists(container_));
        QVERIFY(shown_.launches.isEmpty());
    }

    // Only a whole container goes to the tool: a pack that stopped with one
    // of its failure messages starts nothing.
    void noLaunchAfterAStoppedPack()
    {
        QFile big(src_ + "/big.bin");
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(1) << 31));  // sparse: one byte over the record's limit
        big.close();
        start();
        QCOMPARE(shown_.errors, QStringList{QStringLiteral("File too large to store (2147483648 of at most 2147483647 "
                                                           "bytes): big.bin\nProblems found: 1. Nothing was written.")});
        QVERIFY(shown_.messages.isEmpty());
        QVERIFY(shown_.launches.isEmpty());
    }

    void noLaunchWhenUnchecked()
    {
        form_->cb2->setChecked(false);
        start();
        QCOMPARE(shown_.messages, QStringList{kPacked});
        QVERIFY(shown_.launches.isEmpty());
    }

    // A missing folder stops the pack with the error box: an earlier
    // container stays as it was and the tool is not started.
    void missingFolderPacksNothing()
    {
        gt::writeBytes(container_, "earlier");
        edit2()->setText(path("nowhere"));
        start();
        QVERIFY(shown_.messages.isEmpty());
        QCOMPARE(shown_.errors.size(), 1);
        QCOMPARE(gt::readBytes(container_), QByteArray("earlier"));
        QVERIFY(shown_.launches.isEmpty());
    }

    void folderGetsItsBackslash_data()
    {
        QTest::addColumn<bool>("unpackMode");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("after");
        QTest::newRow("pack adds it") << false << "C:\\fw" << "C:\\fw\\";
        QTest::newRow("pack keeps one") << false << "C:\\fw\\" << "C:\\fw\\";
        QTest::newRow("pack looks at the untrimmed end") << false << "C:\\fw\\ " << "C:\\fw\\ \\";
        QTest::newRow("unpack leaves it") << true << "C:\\fw" << "C:\\fw";
    }

    void folderGetsItsBackslash()
    {
        QFETCH(bool, unpackMode);
        QFETCH(QString, folder);
        QFETCH(QString, after);
        if (unpackMode) form_->rb2->click();
        form_->cb2->setChecked(false);
        edit2()->setText(folder);
        start();
        QCOMPARE(edit2()->text(), after);
    }

    void unpackRecreatesTheFiles()
    {
        gt::writeBytes(container_, gt::expectedContainer(fixture()));
        const QString target = path("target");
        QVERIFY(QDir().mkpath(target));
        form_->rb2->click();
        edit2()->setText(target);
        start();
        QCOMPARE(shown_.messages, QStringList{kUnpacked});
        QVERIFY(shown_.launches.isEmpty());
        QCOMPARE(edit2()->text(), target);
        QCOMPARE(gt::readBytes(target + "/a.txt"), QByteArray("alpha"));
        QCOMPARE(gt::readBytes(target + "/b.bin").size(), 3000);
    }

    // A file changed after the container was made is replaced only once the
    // question is answered "Replace"; "Cancel" writes nothing.
    void unpackAsksBeforeReplacingNewerWork()
    {
        gt::writeBytes(container_, gt::expectedContainer(fixture()));
        const QString target = path("target");
        QVERIFY(QDir().mkpath(target));
        gt::writeBytes(target + "/a.txt", "edited");
        QFile edited(target + "/a.txt");
        QVERIFY(edited.open(QIODevice::ReadWrite));
        QVERIFY(edited.setFileTime(QFileInfo(container_).lastModified().addSecs(60), QFileDevice::FileModificationTime));
        edited.close();
        form_->rb2->click();
        edit1()->setText(container_);
        edit2()->setText(target);
        QStringList asked;
        for (const bool replace : {false, true}) {
            dromlet::qt::setNextReplaceHook([&](const QString& text) {
                asked << text;
                return replace;
            });
            start();
            QCOMPARE(asked.size(), replace ? 2 : 1);
            QCOMPARE(gt::readBytes(target + "/a.txt"), QByteArray(replace ? "alpha" : "edited"));
            QCOMPARE(QFileInfo::exists(target + "/b.bin"), replace);
            QCOMPARE(shown_.messages, replace ? QStringList{kUnpacked} : QStringList{});
        }
        QCOMPARE(asked.first(), "1 file in " + target + " was changed after out.fir was made and would be replaced: a.txt");
    }

    // A platform error leaves the action at once: the error box, no tool,
    // and the next start runs again.
    void ioErrorShowsTheErrorBox()
    {
        edit1()->setText(path("missing/out.fir"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            shown_ = {};
            start();
            QCOMPARE(shown_.errors, QStringList{"Invalid filename."});
            QVERIFY(shown_.messages.isEmpty());
            QVERIFY(shown_.launches.isEmpty());
            QVERIFY(!form_->busy());
        }
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The window answers while the pack runs, and so does every box: a start from the
    // button or the hotkey then must not begin a second pack over the
    // container the first one holds open.
    void secondStartWhileRunningIsRefused()
    {
        const auto record = [this](const QString& text) { shown_.messages.append(text); };
        QStringList nestedMessages;
        bool busyDuringScan = false;
        Qt::CursorShape cursorDuringScan = Qt::ArrowCursor;
        bool cursorInBox = true;

        // Runs on the window's thread while the pack's thread scans.
        QTimer::singleShot(0, form_.get(), [&] {
            busyDuringScan = form_->busy();
            if (QApplication::overrideCursor()) cursorDuringScan = QApplication::overrideCursor()->shape();
            form_->Button3Click();
            // Had it run, it took the box meant for the first pack.
            if (!shown_.messages.isEmpty()) dromlet::qt::setNextMessageHook(record);
        });
        // Runs inside the first pack's closing box.
        dromlet::qt::setNextMessageHook([&](const QString& text) {
            record(text);
            cursorInBox = QApplication::overrideCursor() != nullptr;
            dromlet::qt::setNextMessageHook([&](const QString& nested) { nestedMessages.append(nested); });
            form_->Button3Click();
            dromlet::qt::setNextMessageHook(nullptr);
        });
        dromlet::form::setNextLaunchHook([&](const std::string&, const std::string& parameters, const std::string&) {
            shown_.launches.append(QString::fromStdString(parameters));
        });
        QTest::mouseClick(form_->Button3, Qt::LeftButton);
        QVERIFY(gt::waitForWork(*form_));

        QVERIFY(busyDuringScan);
        QCOMPARE(cursorDuringScan, Qt::WaitCursor);
        QVERIFY(!cursorInBox);
        QCOMPARE(shown_.messages, QStringList{kPacked});
        QVERIFY(nestedMessages.isEmpty());
        QCOMPARE(shown_.launches, QStringList{" out.fir out.fir"});
        QCOMPARE(gt::readBytes(container_), gt::expectedContainer(fixture()));
        QVERIFY(!form_->busy());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

DROMLET_QT_TEST_MAIN(StartActionTest)
#include "start_action_test.moc"
