#pragma once

// Where the window program keeps config.txt.

#include <QString>

namespace dromlet::app {

// The folder of config.txt: the current folder, or where the command line
// gave --user-config (the desktop entry starts the window with it: a program
// started from the menu has no folder of the user's choosing)
// configHome/dromlet, where configHome is $XDG_CONFIG_HOME or, when that is
// empty or not an absolute path, home/.config.
QString settingsFolder(bool userConfig, const QString& currentFolder, const QString& configHome, const QString& home);

} // namespace dromlet::app
