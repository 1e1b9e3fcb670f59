// Where config.txt goes: the current folder from a shell, the per-user
// folder when the desktop entry starts the window with its option.

#include "qt/settings_folder.h"
#include "qt_test_main.h"

#include <QTest>

using dromlet::app::settingsFolder;

// Every input is passed as an argument, so the rows need neither environment variables nor real
// folders.
class SettingsFolderTest : public QObject {
    Q_OBJECT

private slots:
    void folder_data()
    {
        QTest::addColumn<bool>("userConfig");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("expected");

        const QString here = QStringLiteral("/work/here");
        // A config home is given here too, to show that it has no say without the option.
        QTest::newRow("from a shell") << false << "/cfg" << here;
        QTest::newRow("from the menu") << true << "/cfg" << "/cfg/dromlet";
        // Must not end up with a double slash.
        QTest::newRow("a trailing slash") << true << "/cfg/" << "/cfg/dromlet";
        QTest::newRow("no XDG_CONFIG_HOME") << true << "" << "/home/me/.config/dromlet";
        // The XDG rules accept absolute paths only, so "cfg" counts as unset and gives the same
        // folder as the empty value above.
        QTest::newRow("a relative XDG_CONFIG_HOME is ignored") << true << "cfg" << "/home/me/.config/dromlet";
    }

    void folder()
    {
        QFETCH(bool, userConfig);
        QFETCH(QString, configHome);
        QFETCH(QString, expected);
        QCOMPARE(settingsFolder(userConfig, QStringLiteral("/work/here"), configHome, QStringLiteral("/home/me")),
                 expected);
    }
};

DROMLET_QT_TEST_MAIN(SettingsFolderTest)
#include "settings_folder_test.moc"
