#pragma once

// The folder chooser: a modal window with the folder tree, opened by the "..."
// beside the main window's folder edit. It is given that edit's text to
// preselect; "OK" hands back the chosen folder with a trailing "\" through
// folderChosen(); "Cancel", Esc and the close box hand back nothing.

#include <QDialog>

class QFrame;
class QPushButton;

namespace dromlet::qt {

class FolderTree;

class TForm2 : public QDialog {
    Q_OBJECT

public:
    // Builds the tree, then preselects `folder` (FormCreate). Frees itself
    // once closed.
    explicit TForm2(const QString& folder, QWidget* parent = nullptr);
    ~TForm2() override;

    // The controls; their object names are the member names.
    QFrame* Panel1;
    FolderTree* STV1;
    QPushButton* Button1;
    QPushButton* Button2;

public slots:
    // Preselects the folder the chooser was given; a text that names nothing
    // is reported in the message box and the tree stays as it was built.
    void FormCreate();
    void Button1Click();
    void Button2Click();

signals:
    // "OK": the chosen folder followed by "\".
    void folderChosen(const QString& folder);

private:
    QString folder_;
};

// The folder chooser currently shown, null when there is none.
extern TForm2* Form2;

} // namespace dromlet::qt
