#pragma once

// What both windows set up the same way: their name and caption, the small
// font, the described client size as their size and their smallest size, and
// a place in the middle of the screen by their outer size.

#include <QSize>
#include <QString>

class QWidget;

namespace dromlet::gui {

void setUpWindow(QWidget& window, const char* name, const QString& caption, QSize client, QSize outer);

} // namespace dromlet::gui
