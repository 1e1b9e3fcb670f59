// dromlet: the window program.

#include "gui/unpack.h"
#include "host/file_system.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // A logout's SIGTERM leaves no named temporary file behind.
    dromlet::host::installInterruptCleanup();
    QApplication::setApplicationName(QStringLiteral("Dromlet"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dromlet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dromlet.svg")));

    // Read now: the settings stay in the folder the program was started
    // from, wherever a dialog goes later.
    dromlet::gui::TForm1 window(QDir::currentPath());
    window.show();
    return QApplication::exec();
}
