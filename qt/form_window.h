#pragma once

// What the main window and the folder chooser have in common: their name,
// caption, small font and place in the middle of the screen, the designed
// client size as their size and their smallest size, and their controls
// built from the form's table, laid out from their design at 96 DPI and
// following the window's size through their anchors.

#include "form/controls.h"

#include <QObject>

#include <span>
#include <vector>

class QWidget;

namespace dromlet::qt {

class FormControls final : public QObject {
public:
    // Sets up `window` and creates `rows` in creation (and tab) order, with
    // their captions, object names and initial states.
    FormControls(QWidget& window, const form::WindowDesign& design, std::span<const form::ControlRow> rows);

    // Control `index` of the table, as the widget class its kind makes.
    template <class Widget>
    Widget* at(int index) const
    {
        return static_cast<Widget*>(controls_[static_cast<std::size_t>(index)]);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();

    QWidget& window_;
    form::Size design_;
    std::vector<form::Placement> placements_;
    std::vector<QWidget*> controls_;
};

} // namespace dromlet::qt
