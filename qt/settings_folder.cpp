#include "qt/settings_folder.h"

#include <QDir>

namespace dromlet::app {

QString settingsFolder(const QStringList& arguments, const QString& currentFolder, const QString& configHome,
                       const QString& home)
{
    if (!arguments.mid(1).contains(QLatin1String(kUserConfigOption)))
        return currentFolder;
    // The base directory rules: a relative $XDG_CONFIG_HOME is ignored.
    const QString base = QDir::isAbsolutePath(configHome) ? configHome : home + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/dromlet"));
}

} // namespace dromlet::app
