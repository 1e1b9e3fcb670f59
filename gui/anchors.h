#pragma once

// Keeps children at fixed distances from the edges of their parent they are
// anchored to, as the window was laid out: a child anchored left and right
// stretches with its parent, one anchored right only moves with the right
// edge.

#include <QObject>
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

namespace dromlet::gui {

class Anchors final : public QObject {
public:
    // Watches `parent`, whose present size is the one the children's
    // present geometries were laid out for.
    explicit Anchors(QWidget* parent);

    // `edges` holds the anchored edges; left and top are implied unless
    // their opposite edge is anchored alone.
    void add(QWidget* child, Qt::Edges edges);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchored {
        QWidget* child;
        Qt::Edges edges;
        QRect designGeometry;
    };
    void place(const Anchored& anchored, QSize size) const;

    QWidget* parent_;
    QSize designSize_;
    QVector<Anchored> children_;
};

} // namespace dromlet::gui
