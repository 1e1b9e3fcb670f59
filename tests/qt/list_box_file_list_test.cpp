// The window's list box as the engine's file list: rows held back for a
// batch are never lost, never read out of order and never outlive a clear;
// a row shows its text and reads back as its name.

#include "container/scan.h"
#include "form/shown_file_list.h"
#include "qt/list_box_file_list.h"
#include "qt/main_window.h"
#include "qt_test_main.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

using dromlet::qt::ListBoxFileList;

class ListBoxFileListTest : public QObject {
    Q_OBJECT

private slots:
    void readsBackEveryRowInOrder()
    {
        QListWidget list;
        ListBoxFileList files(&list);
        const std::vector<std::string> names = {"..", "a.img", "b.exe", "c.ini"};
        for (const auto& name : names) files.append(name, name);
        QCOMPARE(files.count(), 4);
        for (int i = 0; i < 4; ++i) QCOMPARE(files.name(i), names[static_cast<std::size_t>(i)]);
        QCOMPARE(list.count(), 4);
    }

    void clearDropsRowsHeldBack()
    {
        QListWidget list;
        ListBoxFileList files(&list);
        files.append("first", "first");
        files.append("held", "held");
        files.clear();
        files.append("after", "after");
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.name(0), std::string("after"));
    }

    // A row shown otherwise than its name (escaped, held back or not) reads
    // back as the name, never as what it shows.
    void rowShowsItsTextAndReadsBackItsName()
    {
        QListWidget list;
        ListBoxFileList files(&list);
        const std::vector<std::pair<std::string, std::string>> rows = {
            {"line\nbreak", "line\\x0Abreak"},
            {"caf\xc3\xa9\xe2\x80\xae", "caf\xc3\xa9\\xE2\\x80\\xAE"},
            {"plain", "plain"},
        };
        for (const auto& [name, shown] : rows) files.append(name, shown);
        for (int i = 0; i < 3; ++i) {
            const auto& [name, shown] = rows[static_cast<std::size_t>(i)];
            QCOMPARE(files.name(i), name);
            QCOMPARE(list.item(i)->text(), QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
        }
    }

    // The list box itself, read directly as the window's other code does,
    // holds every row a scan found once they have been read back through
    // the window, each name shown escaped.
    void windowScanLeavesEveryRowInTheListBox()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("src"));
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"a.img", "b.exe", "c.ini", "d\nline.txt", "e\u202etxt.exe"}) {
            QFile file(folder + u'/' + QString::fromUtf8(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        dromlet::qt::TForm1 form(dir.path());
        dromlet::form::ShownFileList scanned(form);
        dromlet::ScanDir((folder + u'/').toLocal8Bit().toStdString(), scanned, {});
        scanned.count();
        QCOMPARE(form.lb1->count(), 6);
        QStringList shown;
        for (int i = 0; i < form.lb1->count(); ++i) shown.append(form.lb1->item(i)->text());
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral(".."), QStringLiteral("a.img"), QStringLiteral("b.exe"),
                                     QStringLiteral("c.ini"), QStringLiteral("d\\x0Aline.txt"),
                                     QStringLiteral("e\\xE2\\x80\\xAEtxt.exe")}));
    }
};

DROMLET_QT_TEST_MAIN(ListBoxFileListTest)
#include "list_box_file_list_test.moc"
