// The folder chooser: preselecting the folder it is given, what "OK" hands
// back, the ways out that hand back nothing, and the "..." button that opens
// it modally and writes the folder into the main window. Fixture: root/a/b,
// root/a/file.txt, and root/many holding f00 to f59 and target.

#include "qt/folder_chooser.h"
#include "qt/folder_tree.h"
#include "qt/main_window.h"
#include "qt/test_hooks.h"
#include "qt_test_main.h"
#include "qt_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using dromlet::qt::FolderTree;
using dromlet::qt::Form2;
using dromlet::qt::TForm1;
using dromlet::qt::TForm2;
namespace gt = dromlet::qt::test;

class FolderChooserTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString root_;
    std::unique_ptr<TForm1> form_;
    gt::Shown shown_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        root_ = QDir(dir_.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root_ + "/a/b"));
        gt::writeBytes(root_ + "/a/file.txt", "x");
        QVERIFY(QDir().mkpath(root_ + "/settings"));
        // Far more rows than the tree shows at once above the last folder.
        for (int i = 0; i < 60; ++i) QVERIFY(QDir().mkpath(root_ + QStringLiteral("/many/f%1").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(QDir().mkpath(root_ + "/many/target"));
    }

    void init()
    {
        shown_ = {};
        form_ = std::make_unique<TForm1>(root_ + "/settings");
    }

    void cleanup()
    {
        form_.reset();
        dromlet::qt::resetTestHooks();
    }

    void controls()
    {
        TForm2 chooser{QString()};
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Choose Folder"));
        QCOMPARE(chooser.findChild<QFrame*>("Panel1"), chooser.Panel1);
        QCOMPARE(chooser.STV1->parent(), chooser.Panel1);
        QCOMPARE(chooser.findChild<QPushButton*>("Button1")->text(), QStringLiteral("OK"));
        QCOMPARE(chooser.findChild<QPushButton*>("Button2")->text(), QStringLiteral("Cancel"));
        QVERIFY(chooser.Button1->isDefault());
        QVERIFY(chooser.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(chooser.minimumSize(), QSize(307, 334));
        // The tree shows the folders as read; it does not refresh by itself.
        QVERIFY(chooser.STV1->fileSystemModel()->testOption(QFileSystemModel::DontWatchForChanges));

        // The tree grows with the window; the buttons keep to its lower right.
        chooser.show();
        const QRect tree = chooser.STV1->geometry();
        const QRect ok = chooser.Button1->geometry();
        const QRect cancel = chooser.Button2->geometry();
        chooser.resize(chooser.size() + QSize(40, 30));
        QCOMPARE(chooser.STV1->geometry(), tree.adjusted(0, 0, 40, 30));
        QCOMPARE(chooser.Button1->geometry(), ok.translated(40, 30));
        QCOMPARE(chooser.Button2->geometry(), cancel.translated(40, 30));
    }

    void preselectAndOk_data()
    {
        QTest::addColumn<QString>("edit2");     // %R stands for the fixture's root
        QTest::addColumn<QString>("selected");  // the tree's path after creation
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("written");   // Edit2 after "OK"

        QTest::newRow("folder with trailing backslash")
            << "%R\\a\\b\\" << "%R/a/b" << QStringList{} << "%R/a/b\\";
        QTest::newRow("blank: the top stays selected") << " \t " << "/" << QStringList{} << "/\\";
        QTest::newRow("file: nothing selected") << "%R/a/file.txt" << "" << QStringList{} << "\\";
        QTest::newRow("names nothing: told, tree as built")
            << "%R/a/missing\\" << "/" << QStringList{"Error setting path: \"%R/a/missing\\\""} << "/\\";
    }

    void preselectAndOk()
    {
        QFETCH(QString, edit2);
        QFETCH(QString, selected);
        QFETCH(QStringList, messages);
        QFETCH(QString, written);
        edit2.replace("%R", root_);
        selected.replace("%R", root_);
        messages.replaceInStrings("%R", root_);
        written.replace("%R", root_);

        shown_.arm();
        QPointer<TForm2> chooser = new TForm2(edit2);
        QSignalSpy chosen(chooser.data(), &TForm2::folderChosen);
        QCOMPARE(shown_.messages, messages);
        QCOMPARE(chooser->STV1->path(), selected);
        chooser->show();
        QTest::mouseClick(chooser->Button1, Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), written);
        QTRY_VERIFY(chooser.isNull());
    }

    // The folders above it load in the background; the preselected folder
    // ends up in view however they arrive.
    void preselectedFolderIsScrolledIntoView()
    {
        QPointer<TForm2> chooser = new TForm2(root_ + "/many/target");
        chooser->show();
        QVERIFY(QTest::qWaitForWindowExposed(chooser.data()));
        FolderTree* tree = chooser->STV1;
        const auto inView = [tree] {
            const QModelIndex target = tree->currentIndex();
            return target.isValid() && tree->viewport()->rect().contains(tree->visualRect(target));
        };
        QTRY_VERIFY(inView());
        QTRY_VERIFY(tree->fileSystemModel()->rowCount(tree->currentIndex().parent()) == 61);
        QVERIFY(inView());
        chooser->close();
        QTRY_VERIFY(chooser.isNull());
    }

    void waysOutWriteNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }

    void waysOutWriteNothing()
    {
        QFETCH(int, way);
        QPointer<TForm2> chooser = new TForm2(root_ + "/a");
        QSignalSpy chosen(chooser.data(), &TForm2::folderChosen);
        chooser->show();
        chooser->STV1->setPath(root_ + "/a/b");
        if (way == 0) QTest::mouseClick(chooser->Button2, Qt::LeftButton);
        if (way == 1) QTest::keyClick(chooser->STV1, Qt::Key_Escape);
        if (way == 2) chooser->close();
        QTRY_VERIFY(chooser.isNull());
        QCOMPARE(chosen.size(), 0);
    }

    // "..." opens the chooser modally and refers to it while it is shown;
    // "OK" writes the folder back and the chooser is gone afterwards.
    void folderButtonOpensTheChooserModally()
    {
        form_->Edit2->setText(root_ + "/a");
        form_->show();
        // Observed from inside the modal loop; checked once it has ended.
        TForm2* shown = nullptr;
        bool modal = false;
        QString preselected;
        QTimer::singleShot(0, this, [&] {
            auto* active = qobject_cast<TForm2*>(QApplication::activeModalWidget());
            shown = Form2;
            if (!active) return;
            modal = active->isModal() && active->isVisible();
            preselected = active->STV1->path();
            active->STV1->setPath(root_ + "/a/b");
            QTest::mouseClick(active->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(form_->Button5, Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(modal);
        QCOMPARE(preselected, root_ + "/a");
        QCOMPARE(form_->Edit2->text(), root_ + "/a/b\\");
        QCOMPARE(Form2, nullptr);
    }
};

DROMLET_QT_TEST_MAIN(FolderChooserTest)
#include "folder_chooser_test.moc"
