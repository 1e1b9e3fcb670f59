// The folder tree's path rules, on a small folder fixture:
//   root/a/b/c   root/a/file.txt   root/a/.hidden/inner   root/dir link -> a

#include "qt/folder_tree.h"
#include "qt_test_main.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using dromlet::qt::FolderTree;
using dromlet::qt::FolderTreePathError;

// The fixture folder is built once and only read by the tests, while each test makes its own
// FolderTree, so no selection or expansion carries over from one to the next.
class FolderTreeTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString root_;

    static bool contains(const QSignalSpy& spy, const QString& folder)
    {
        // Looks through every recorded signal, not just the last, because other folders may report
        // loading too and in no fixed order.
        for (const QList<QVariant>& args : spy) {
            if (args.at(0).toString() == folder)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Canonical, because the system reports the current folder with links resolved: under a
        // linked temporary folder, the relative path test would otherwise compare two spellings of
        // one place.
        root_ = QDir(dir_.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root_ + "/a/b/c"));
        QVERIFY(QDir().mkpath(root_ + "/a/.hidden/inner"));
        QFile file(root_ + "/a/file.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first argument is the target, so "dir link/b" and "a/b" name the same folder by two
        // paths.
        QVERIFY(QFile::link(root_ + "/a", root_ + "/dir link"));
    }

    void startsAtTheTopExpandedAndSelected()
    {
        FolderTree tree;
        QCOMPARE(tree.path(), QStringLiteral("/"));
        QVERIFY(tree.isExpanded(tree.fileSystemModel()->index("/")));
    }

    void setPath_data()
    {
        QTest::addColumn<QString>("text");     // %R stands for the fixture's root
        QTest::addColumn<QString>("expected"); // path() afterwards
        QTest::addColumn<QString>("expanded"); // deepest folder that must be expanded

        QTest::newRow("folder") << "%R/a/b" << "%R/a/b" << "%R/a";
        QTest::newRow("backslashes and trailing separator") << "%R\\a\\b\\" << "%R/a/b" << "%R/a";
        // There is no "a/c" in the fixture, so this row passes only if "c/.." is dropped as text,
        // not looked up on disk.
        QTest::newRow("dots in the path") << "%R/a/./c/../b" << "%R/a/b" << "%R/a";
        // The link stays in the result: path() must not turn it into the "a" it points to.
        QTest::newRow("through a link to a folder") << "%R/dir link/b" << "%R/dir link/b" << "%R/dir link";
        QTest::newRow("top") << "/" << "/" << "/";
        QTest::newRow("top as backslash") << "\\" << "/" << "/";
        // An empty expected path means nothing is selected, yet the nearest folder that is shown
        // still opens. For ".hidden/inner" that is also "a", two levels up.
        QTest::newRow("file") << "%R/a/file.txt" << "" << "%R/a";
        QTest::newRow("hidden folder") << "%R/a/.hidden" << "" << "%R/a";
        QTest::newRow("inside a hidden folder") << "%R/a/.hidden/inner" << "" << "%R/a";
    }

    void setPath()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, expanded);
        text.replace("%R", root_);
        expected.replace("%R", root_);
        expanded.replace("%R", root_);

        FolderTree tree;
        QFileSystemModel* model = tree.fileSystemModel();
        // Watches from before setPath, or a folder that loads quickly could be missed and the wait
        // below would time out.
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        tree.setPath(text);
        QCOMPARE(tree.path(), expected);

        // The selection has to survive the folders loading in the background.
        QTRY_VERIFY(contains(loaded, expanded));
        QCOMPARE(tree.path(), expected);
        // Climbs from the deepest folder to the top, checking each on the way. The parent of "/"
        // is "/" again, so the break is what ends the loop.
        for (QString folder = expanded;; folder = QFileInfo(folder).path()) {
            QVERIFY2(tree.isExpanded(model->index(folder)), qPrintable(folder));
            if (folder == "/")
                break;
        }
        // Selecting a folder must not open it. "/" is left out because it starts expanded, and an
        // empty path names no folder.
        if (!expected.isEmpty() && expected != "/")
            QVERIFY(!tree.isExpanded(model->index(expected)));

        // Looking a file or hidden folder up must not make it show up.
        const QModelIndex folder = model->index(expanded);
        QStringList names;
        for (int row = 0; row < model->rowCount(folder); ++row)
            names << model->fileName(model->index(row, 0, folder));
        names.sort();
        // entryList leaves hidden entries out unless asked, so for "a" both lists must hold just
        // "b".
        QCOMPARE(names, QDir(expanded).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    }

    void relativeTextStartsAtTheCurrentFolder()
    {
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root_ + "/a"));
        FolderTree tree;
        tree.setPath("b\\c");
        // The current folder belongs to the whole process, so it is put back before the
        // comparison, which returns from the test on failure.
        QDir::setCurrent(saved);
        QCOMPARE(tree.path(), root_ + "/a/b/c");
    }

    void textNamingNothingThrowsAndLeavesTheTree()
    {
        FolderTree tree;
        tree.setPath(root_ + "/a");
        // Backslashes and the trailing space check that the error quotes the text exactly as
        // given, neither trimmed nor converted.
        const QString missing = root_ + "\\a\\missing ";
        try {
            tree.setPath(missing);
            QFAIL("no error");
        } catch (const FolderTreePathError& error) {
            QCOMPARE(QString::fromLocal8Bit(error.what()), "Error setting path: \"" + missing + "\"");
        }
        QCOMPARE(tree.path(), root_ + "/a");
    }
};

DROMLET_QT_TEST_MAIN(FolderTreeTest)
#include "folder_tree_test.moc"
