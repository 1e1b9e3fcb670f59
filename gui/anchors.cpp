/*
 * Resizing the parent places each child anew from its design geometry, never from its last
 * placement, so a size clamped to 0 in a tiny parent recovers once the parent grows.
 */
#include "gui/anchors.h"

#include <QEvent>
#include <QWidget>

namespace dromlet::gui {

Anchors::Anchors(QWidget* parent) : QObject(parent), parent_(parent), designSize_(parent->size())
{
    parent->installEventFilter(this);
}

void Anchors::add(QWidget* child, Qt::Edges edges)
{
    children_.append({child, edges, child->geometry()});
    place(children_.back(), parent_->size());
}

bool Anchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent_ && event->type() == QEvent::Resize)
        for (const Anchored& anchored : children_) place(anchored, parent_->size());
    // False passes the event on, so the parent still handles its own resize.
    return false;
}

void Anchors::place(const Anchored& anchored, QSize size) const
{
    const QRect& design = anchored.designGeometry;
    // A child at x 137, 75 wide, in a parent designed 307 wide has a right gap of 95; at width
    // 407, anchored right only, it moves to x 237.
    const int rightGap = designSize_.width() - (design.x() + design.width());
    const int bottomGap = designSize_.height() - (design.y() + design.height());
    QRect placed = design;
    if (anchored.edges & Qt::RightEdge) {
        if (anchored.edges & Qt::LeftEdge)
            placed.setWidth(qMax(0, size.width() - rightGap - design.x()));
        else
            placed.moveLeft(size.width() - rightGap - design.width());
    }
    if (anchored.edges & Qt::BottomEdge) {
        if (anchored.edges & Qt::TopEdge)
            placed.setHeight(qMax(0, size.height() - bottomGap - design.y()));
        else
            placed.moveTop(size.height() - bottomGap - design.height());
    }
    anchored.child->setGeometry(placed);
}

} // namespace dromlet::gui
