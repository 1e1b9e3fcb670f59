/*
 * Applies name, caption, font, size limits and position to a widget the caller owns, and keeps
 * nothing itself.
 */
#include "gui/window_setup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dromlet::gui {

void setUpWindow(QWidget& window, const char* name, const QString& caption, QSize client, QSize outer)
{
    window.setObjectName(QLatin1String(name));
    window.setWindowTitle(caption);
    QFont small = window.font();
    small.setPixelSize(11);
    window.setFont(small);
    window.resize(client);
    // Any smaller and the anchored controls run into each other.
    window.setMinimumSize(client);
    // Without a primary screen the position is left alone. An outer width of 300 puts the left
    // edge 150 to the left of the centre.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
}

} // namespace dromlet::gui
