// Where config.txt goes: the current folder from a shell, the per-user
// folder when the desktop entry starts the window with its option.

#include "qt/settings_folder.h"
#include "qt_test_main.h"

#include <QTest>

using dromlet::app::settingsFolder;

class SettingsFolderTest : public QObject {
    Q_OBJECT

private slots:
    void folder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("expected");

        const QString here = QStringLiteral("/work/here");
        QTest::newRow("from a shell") << QStringList{"dromlet"} << "/cfg" << here;
        QTest::newRow("a container argument only") << QStringList{"dromlet", "box.fir"} << "/cfg" << here;
        QTest::newRow("the program's own name is no option")
            << QStringList{"--user-config"} << "/cfg" << here;
        QTest::newRow("from the menu") << QStringList{"dromlet", "--user-config"} << "/cfg" << "/cfg/dromlet";
        QTest::newRow("from the menu with a container")
            << QStringList{"dromlet", "--user-config", "/x/box.fir"} << "/cfg/" << "/cfg/dromlet";
        QTest::newRow("no XDG_CONFIG_HOME") << QStringList{"dromlet", "--user-config"} << ""
                                            << "/home/me/.config/dromlet";
        QTest::newRow("a relative XDG_CONFIG_HOME is ignored")
            << QStringList{"dromlet", "--user-config"} << "cfg" << "/home/me/.config/dromlet";
    }

    void folder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, configHome);
        QFETCH(QString, expected);
        QCOMPARE(settingsFolder(arguments, QStringLiteral("/work/here"), configHome, QStringLiteral("/home/me")),
                 expected);
    }
};

DROMLET_QT_TEST_MAIN(SettingsFolderTest)
#include "settings_folder_test.moc"
