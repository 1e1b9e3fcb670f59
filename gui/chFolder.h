#pragma once

// The folder chooser: a modal window with the folder tree, opened by the "..."
// beside the main window's folder edit. "OK" writes the chosen folder with a
// trailing "\" into that edit; "Cancel", Esc and the close box leave it alone.

#include <QDialog>

class QFrame;
class QPushButton;

namespace dromlet::gui {

class FolderTree;

class TForm2 : public QDialog {
    Q_OBJECT

public:
    // Builds the tree, then preselects the main window's folder (FormCreate).
    // Frees itself once closed.
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // The controls; their object names are the member names.
    QFrame* Panel1;
    FolderTree* STV1;
    QPushButton* Button1;
    QPushButton* Button2;

public slots:
    // Preselects the folder the main window's folder edit names; a text that
    // names nothing is reported in the message box and the tree stays as it
    // was built.
    void FormCreate();
    void Button1Click();
    void Button2Click();
};

// The folder chooser currently shown, null when there is none.
extern TForm2* Form2;

} // namespace dromlet::gui
