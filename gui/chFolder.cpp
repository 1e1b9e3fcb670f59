/*
 * Builds the dialog in a fixed order: the controls get their design geometries, the anchors record
 * them, and FormCreate comes last because it needs the finished tree. The chosen folder leaves
 * through the folderChosen signal, which Button1Click sends before it accepts the dialog.
 * Button2Click rejects without sending it.
 */
#include "gui/chFolder.h"

#include "container/start_action.h"
#include "gui/anchors.h"
#include "gui/folder_tree.h"
#include "gui/message_box.h"
#include "gui/window_setup.h"

#include <QFrame>
#include <QPushButton>

#include <exception>

namespace dromlet::gui {

TForm2* Form2 = nullptr;

TForm2::TForm2(const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      folder_(folder)
{
    setUpWindow(*this, "Form2", QStringLiteral("Choose Folder"), {307, 334}, {315, 361});
    // Closing deletes the dialog, so it has to be created with new, and its pointer must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, 306, 300);

    STV1 = new FolderTree(Panel1);
    STV1->setObjectName(QStringLiteral("STV1"));
    STV1->setGeometry(8, 8, 290, 284);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(137, 307, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(217, 307, 75, 25);
    // An auto-default button becomes the default when it gets the focus; with this off, OK stays
    // the default.
    Button2->setAutoDefault(false);

    const Qt::Edges allSides = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
    auto* windowAnchors = new Anchors(this);
    windowAnchors->add(Panel1, allSides);
    windowAnchors->add(Button1, Qt::RightEdge | Qt::BottomEdge);
    windowAnchors->add(Button2, Qt::RightEdge | Qt::BottomEdge);
    // The tree is a child of the panel, so it follows the panel's resize, which in turn follows
    // the window's.
    auto* panelAnchors = new Anchors(Panel1);
    panelAnchors->add(STV1, allSides);

    setTabOrder(STV1, Button1);
    setTabOrder(Button1, Button2);
    STV1->setFocus();

    // Esc and the close box reject the dialog by themselves.
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);

    FormCreate();
}

TForm2::~TForm2()
{
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormCreate()
{
    // A blank folder leaves the selection the tree made for itself when it was built.
    if (isBlank(folder_.toLocal8Bit().toStdString())) return;
    try {
        STV1->setPath(folder_);
    } catch (const std::exception& error) {
        showMessage(QString::fromLocal8Bit(error.what()), this);
    }
}

void TForm2::Button1Click()
{
    emit folderChosen(STV1->path() + u'\\');
    accept();
}

void TForm2::Button2Click()
{
    reject();
}

} // namespace dromlet::gui
