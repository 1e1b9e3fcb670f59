// The window's list box as the engine's file list: rows held back for a
// batch are never lost, never read out of order and never outlive a clear.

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
        for (const auto& name : names) files.append(name);
        QCOMPARE(files.count(), 4);
        for (int i = 0; i < 4; ++i) QCOMPARE(files.row(i), names[static_cast<std::size_t>(i)]);
        QCOMPARE(list.count(), 4);
    }

    void clearDropsRowsHeldBack()
    {
        QListWidget list;
        ListBoxFileList files(&list);
        files.append("first");
        files.append("held");
        files.clear();
        files.append("after");
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.row(0), std::string("after"));
    }

    // The list box itself, read directly as the window's other code does,
    // holds every row once the scan returns.
    void windowScanLeavesEveryRowInTheListBox()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("src"));
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"a.img", "b.exe", "c.ini"}) {
            QFile file(folder + u'/' + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        dromlet::qt::TForm1 form(dir.path());
        form.ScanDir(QDir::toNativeSeparators(folder) + u'\\');
        QCOMPARE(form.lb1->count(), 4);
        QCOMPARE(form.lb1->item(3)->text(), QStringLiteral("c.ini"));
    }
};

DROMLET_QT_TEST_MAIN(ListBoxFileListTest)
#include "list_box_file_list_test.moc"
