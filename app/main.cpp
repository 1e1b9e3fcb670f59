// dromlet: the window program.

#include "app/settings_folder.h"
#include "gui/unpack.h"
#include "host/interrupts.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // A logout's SIGTERM leaves no named temporary file behind.
    dromlet::host::installInterruptCleanup();
    // The name shows on the task bar and titles the message boxes. It is not
    // set as the display name: Qt would append that to every window's title,
    // the folder chooser's "Choose Folder" included.
    QApplication::setApplicationName(QStringLiteral("Dromlet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dromlet.svg")));

    // Read now: the settings stay in the folder the program was started
    // from (or the per-user one), wherever a dialog goes later.
    const QString settings = dromlet::app::settingsFolder(QApplication::arguments(), QDir::currentPath(),
                                                          qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
    // Made now, so that the close can write config.txt there.
    QDir().mkpath(settings);
    dromlet::gui::TForm1 window(settings);
    window.show();
    return QApplication::exec();
}
