#pragma once

// Where the window program keeps config.txt.

#include <QString>
#include <QStringList>

namespace dromlet::app {

// The option the desktop entry starts the window with: a program started
// from the menu has no folder of the user's choosing, so its settings go to
// the per-user one.
inline constexpr char kUserConfigOption[] = "--user-config";

// The folder of config.txt: the current folder, or with kUserConfigOption
// among the arguments (the first, the program's name, is skipped)
// configHome/dromlet, where configHome is $XDG_CONFIG_HOME or, when that is
// empty or not an absolute path, home/.config.
QString settingsFolder(const QStringList& arguments, const QString& currentFolder, const QString& configHome,
                       const QString& home);

} // namespace dromlet::app
