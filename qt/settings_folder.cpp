#include "qt/settings_folder.h"

#include <QDir>

namespace dromlet::app {

QString settingsFolder(bool userConfig, const QString& currentFolder, const QString& configHome, const QString& home)
{
    if (!userConfig) return currentFolder;
    // The base directory rules: a relative $XDG_CONFIG_HOME is ignored.
    const QString base = QDir::isAbsolutePath(configHome) ? configHome : home + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/dromlet"));
}

} // namespace dromlet::app
