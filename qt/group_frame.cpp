#include "qt/group_frame.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

namespace dromlet::qt {

void putTitleOnFrameLine(QGroupBox* box)
{
    // The classic style draws the frame this way. It is set on the boxes
    // alone: their children keep the application's style. One instance
    // serves every box and lives as long as the application.
    static QPointer<QStyle> classic;
    if (!classic) {
        classic = QStyleFactory::create(QStringLiteral("Windows"));
        if (!classic) return;
        classic->setParent(QCoreApplication::instance());
    }
    box->setStyle(classic);
}

} // namespace dromlet::qt
