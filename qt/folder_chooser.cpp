/*
 * Runs the folder dialog and reports the choice by signal. The constructor builds the controls,
 * connects the buttons and then preselects the given folder. From there the tree alone holds the
 * selection, until OK reads it back.
 */
#include "qt/folder_chooser.h"

#include "container/start_action.h"
#include "qt/boxes.h"
#include "qt/folder_tree.h"
#include "qt/form_window.h"

#include <QFrame>
#include <QPushButton>

#include <exception>

namespace dromlet::qt {

TForm2* Form2 = nullptr;

TForm2::TForm2(const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      folder_(folder)
{
    namespace ids = form::form2;
    const auto* controls = new FormControls(*this, ids::kWindowDesign, ids::kControls);
    // accept() and reject() then delete the dialog too, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    Panel1 = controls->at<QFrame>(ids::Panel1);
    STV1 = controls->at<FolderTree>(ids::STV1);
    Button1 = controls->at<QPushButton>(ids::Button1);
    Button2 = controls->at<QPushButton>(ids::Button2);
    STV1->setFocus();

    // Esc and the close box reject the dialog by themselves.
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);

    FormCreate();
}

TForm2::~TForm2()
{
    // If Form2 already points to another chooser, that pointer is kept.
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::FormCreate()
{
    if (isBlank(folder_.toLocal8Bit().toStdString())) return;
    try {
        // For a path that does not exist this throws before changing the selection.
        STV1->setPath(folder_);
    } catch (const std::exception& error) {
        showMessage(QString::fromLocal8Bit(error.what()), this);
    }
}

void TForm2::Button1Click()
{
    // Emitted before accept(), so directly connected receivers run while the dialog is still open.
    emit folderChosen(STV1->path() + u'\\');
    accept();
}

void TForm2::Button2Click()
{
    reject();
}

} // namespace dromlet::qt
