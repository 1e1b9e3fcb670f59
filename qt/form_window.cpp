#include "qt/form_window.h"

#include "qt/folder_tree.h"
#include "qt/group_frame.h"
#include "text/text.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHelpEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace dromlet::qt {
namespace {

// The list's rows are as wide as the list, whatever their texts: a text too
// long for its row is cut in the middle (the list's elide mode), so that
// rows of long paths that differ only at their ends still look apart, and
// the whole of it is the row's tooltip.
class ListRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // No width of its own: the list lays every row out as wide as itself.
        return {0, QStyledItemDelegate::sizeHint(option, index).height()};
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
        return true;
    }
};

void setUpWindow(QWidget& window, const form::WindowDesign& design)
{
    window.setObjectName(QLatin1String(design.name));
    window.setWindowTitle(QString::fromUtf8(text::tr(design.caption)));
    QFont small = window.font();
    small.setPixelSize(11);
    window.setFont(small);
    const QSize client(design.client.width, design.client.height);
    window.resize(client);
    // Any smaller and the anchored controls run into each other.
    window.setMinimumSize(client);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - QPoint(design.outer.width / 2, design.outer.height / 2));
}

QWidget* makeControl(const form::ControlRow& row, QWidget* parent)
{
    using form::Kind;
    const QString caption = *row.caption ? QString::fromUtf8(text::tr(row.caption)) : QString();
    const bool checked = row.state == form::State::Checked;
    switch (row.kind) {
    case Kind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        return panel;
    }
    case Kind::GroupBox: {
        auto* box = new QGroupBox(caption, parent);
        putTitleOnFrameLine(box);
        return box;
    }
    case Kind::RadioButton: {
        auto* button = new QRadioButton(caption, parent);
        button->setChecked(checked);
        return button;
    }
    case Kind::CheckBox: {
        auto* box = new QCheckBox(caption, parent);
        box->setChecked(checked);
        return box;
    }
    case Kind::Button: {
        auto* button = new QPushButton(caption, parent);
        button->setAutoDefault(false);
        button->setDefault(row.state == form::State::DefaultButton);
        return button;
    }
    case Kind::Edit: return new QLineEdit(caption, parent);
    case Kind::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSortingEnabled(false);
        // Every row has the same height: the list lays out in constant time
        // per row however long the scan makes it.
        list->setUniformItemSizes(true);
        list->setTextElideMode(Qt::ElideMiddle);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setItemDelegate(new ListRowDelegate(list));
        return list;
    }
    case Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, form::kProgressRange);
        bar->setValue(0);
        bar->setFormat(QStringLiteral("%p%"));
        return bar;
    }
    case Kind::FolderTree: return new FolderTree(parent);
    }
    return new QWidget(parent);
}

} // namespace

FormControls::FormControls(QWidget& window, const form::WindowDesign& design, std::span<const form::ControlRow> rows)
    : QObject(&window), window_(window), design_(design.client)
{
    setUpWindow(window, design);
    QWidget* previous = nullptr;
    for (const form::ControlRow& row : rows) {
        QWidget* parent = row.placement.parent == form::kWindow
                              ? &window
                              : controls_[static_cast<std::size_t>(row.placement.parent)];
        QWidget* control = makeControl(row, parent);
        control->setObjectName(QLatin1String(row.name));
        controls_.push_back(control);
        placements_.push_back(row.placement);
        if (control->focusPolicy() & Qt::TabFocus) {
            if (previous) QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
    arrange();
    window.installEventFilter(this);
}

bool FormControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Resize) arrange();
    return false;
}

// The same arithmetic as the Win32 window's, at 96 DPI: Qt scales the
// window as a whole for the screen.
void FormControls::arrange()
{
    const std::vector<form::Box> boxes =
        form::arrange(placements_, design_, {window_.width(), window_.height()}, 96);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const int parent = placements_[i].parent;
        const form::Box origin = parent == form::kWindow ? form::Box{} : boxes[static_cast<std::size_t>(parent)];
        const form::Box& box = boxes[i];
        controls_[i]->setGeometry(box.left - origin.left, box.top - origin.top, box.width, box.height);
    }
}

} // namespace dromlet::qt
