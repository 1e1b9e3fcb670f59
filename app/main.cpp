// dromlet: the window program.

#include "gui/unpack.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The name shows on the task bar and titles the message boxes. It is not
    // set as the display name: Qt would append that to every window's title,
    // the folder chooser's "Choose Folder" included.
    QApplication::setApplicationName(QStringLiteral("Dromlet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dromlet.svg")));

    // Read now: the settings stay in the folder the program was started
    // from, wherever a dialog goes later.
    dromlet::gui::TForm1 window(QDir::currentPath());
    window.show();
    return QApplication::exec();
}
