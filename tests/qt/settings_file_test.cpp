// "config.txt" in the Qt window: what a load reports, what a close writes,
// and a close whose save failed. How its lines split and what a load sets
// are the form logic's tests.

#include "form/settings_file.h"
#include "qt/main_window.h"
#include "qt/test_hooks.h"
#include "qt_test_main.h"
#include "qt_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

using dromlet::qt::TForm1;
namespace gt = dromlet::qt::test;

class SettingsFileTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    gt::Shown shown_;

    QString configPath() const { return dir_->filePath("config.txt"); }

    std::unique_ptr<TForm1> openForm()
    {
        shown_.arm();
        return std::make_unique<TForm1>(dir_->path());
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        shown_ = {};
    }

    void cleanup()
    {
        dir_.reset();
        dromlet::qt::resetTestHooks();
    }

    void folderOfThatNameIsNoSettingsFile()
    {
        QVERIFY(QDir().mkpath(configPath()));
        const auto form = openForm();
        QVERIFY(shown_.errors.isEmpty());
        QCOMPARE(form->Button3->text(), QStringLiteral("Start Pack"));
        QVERIFY(form->cb2->isChecked());
    }

    // Something that is there but cannot be read as a file: nothing applied.
    void unreadableFileIsReported()
    {
        QCOMPARE(::mkfifo(QFile::encodeName(configPath()).constData(), 0644), 0);
        const auto form = openForm();
        QCOMPARE(shown_.errors,
                 QStringList{QStringLiteral("Cannot open file \"%1\". File access denied.").arg(configPath())});
        QCOMPARE(form->Edit1->text(), QString());
        QVERIFY(form->cb2->isChecked());
    }

    void closeWritesFiveLines()
    {
        const auto form = openForm();
        form->Edit1->setText("C:\\a b.fir");
        form->Edit2->setText(QString::fromUtf8("/data/папка"));
        form->rb2->click();
        form->cb2->setChecked(false);
        form->cb1->setChecked(true);
        QVERIFY(form->FormClose());
        QCOMPARE(gt::readBytes(configPath()),
                 QByteArray("C:\\a b.fir\r\n") + QString::fromUtf8("/data/папка").toLocal8Bit() + "\r\n1\r\n0\r\n1\r\n");

        // And the next start reads back what was written.
        const auto next = openForm();
        QCOMPARE(next->Edit1->text(), QStringLiteral("C:\\a b.fir"));
        QCOMPARE(next->Edit2->text(), QString::fromUtf8("/data/папка"));
        QVERIFY(next->rb2->isChecked());
        QVERIFY(!next->cb2->isChecked());
        QVERIFY(next->cb1->isChecked());
    }

    // A path that is not text in the local encoding (a file name from
    // another system) goes back as it came while the edit shows it
    // unchanged; an edit the user changed writes what it shows.
    void bytesThatAreNotTextAreWrittenBackUnchanged()
    {
        const QByteArray odd = "C:\\fw\\\xff\xfe\xc3.fir";
        gt::writeBytes(configPath(), odd + "\r\n/src/\x80\r\n0\r\n1\r\n0\r\n");
        const auto form = openForm();
        form->Edit2->setText(form->Edit2->text() + "x");
        QVERIFY(form->FormClose());
        QCOMPARE(gt::readBytes(configPath()),
                 odd + "\r\n" + QString::fromLocal8Bit("/src/\x80").toLocal8Bit() + "x\r\n0\r\n1\r\n0\r\n");
    }

    void closeReplacesExtraLines()
    {
        gt::writeBytes(configPath(), "x\r\ny\r\n0\r\n1\r\n0\r\nextra\r\n");
        const auto form = openForm();
        QVERIFY(form->FormClose());
        QCOMPARE(gt::readBytes(configPath()), QByteArray("x\r\ny\r\n0\r\n1\r\n0\r\n"));
    }

    // The settings belong to the folder the program started in, whatever
    // the current folder is by the time it closes.
    void savedWhereTheProgramStarted()
    {
        const QString elsewhere = dir_->filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        const QString before = QDir::currentPath();
        const auto form = openForm();
        QVERIFY(QDir::setCurrent(elsewhere));
        const bool saved = form->FormClose();
        QDir::setCurrent(before);
        QVERIFY(saved);
        QVERIFY(QFile::exists(configPath()));
        QVERIFY(!QFile::exists(elsewhere + "/config.txt"));
    }

    // A config.txt that is a link (planted in a folder others may write to)
    // is not the window's: the file it leads to is neither shown nor
    // overwritten, and the close puts a file of its own in the link's place.
    void linkIsNeitherReadNorWrittenThrough()
    {
        const QString other = dir_->filePath("other.txt");
        const QByteArray otherBytes = "/secret/first\r\n/secret/second\r\n1\r\n0\r\n1\r\n";
        gt::writeBytes(other, otherBytes);
        QVERIFY(QFile::link(other, configPath()));
        const auto form = openForm();
        QVERIFY(shown_.errors.isEmpty());
        QCOMPARE(form->Edit1->text(), QString());
        QVERIFY(form->rb1->isChecked());
        form->Edit1->setText("/mine.fir");
        QVERIFY(form->FormClose());
        QCOMPARE(gt::readBytes(other), otherBytes);
        QVERIFY(!QFileInfo(configPath()).isSymLink());
        QCOMPARE(gt::readBytes(configPath()), QByteArray("/mine.fir\r\n\r\n0\r\n1\r\n0\r\n"));
    }

    void saveFailure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("read-only file") << "read-only" << "Cannot create file \"%1\". File access denied.";
        QTest::newRow("folder of that name") << "folder" << "Cannot create file \"%1\". File access denied.";
        QTest::newRow("file size limit") << "full" << "Cannot create file \"%1\". File too large.";
    }

    // The first close that cannot save stays open with the error shown; a
    // second one closes all the same.
    void saveFailure()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QString expected = error.contains("%1") ? error.arg(configPath()) : error;

        const auto form = openForm();
        if (kind == "read-only" || kind == "full") gt::writeBytes(configPath(), "old\r\n");
        if (kind == "read-only") {
            QVERIFY(QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(configPath()));
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        // A file size limit refuses the write, naming the file.
        rlimit saved{};
        const bool limitFileSize = kind == "full";
        if (limitFileSize) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            small.rlim_cur = 4;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        shown_.arm();
        const bool firstClosed = form->close();
        const QStringList firstErrors = shown_.errors;
        shown_ = {};
        shown_.arm();
        const bool secondClosed = form->close();
        if (limitFileSize) setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY(!firstClosed);
        QCOMPARE(firstErrors, QStringList{expected});
        QVERIFY(secondClosed);
        QCOMPARE(shown_.errors, QStringList{expected});
        QVERIFY(!form->isVisible());
        // The earlier settings stay whole, and nothing is left beside them.
        if (kind != "folder") QCOMPARE(gt::readBytes(configPath()), QByteArray("old\r\n"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"config.txt"});
    }
};

DROMLET_QT_TEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
