#pragma once

// The main window in Qt: its controls, bound to the form logic (MainForm),
// which decides what every handler does. The handlers keep the names of the
// controls and events they belong to.

#include "form/front_end.h"
#include "form/main_form.h"
#include "form/posted_tasks.h"
#include "qt/list_box_file_list.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace dromlet::qt {

class FormControls;
class GlobalHotkey;
class LauncherEntry;

class TForm1 : public QWidget, public form::FrontEnd {
    Q_OBJECT

public:
    // Loads the settings file from `configFolder` (the folder that was
    // current when the program started). `oneWork`: the window is there for
    // one form::CommandLineWork (see MainForm).
    explicit TForm1(const QString& configFolder, QWidget* parent = nullptr, bool oneWork = false);
    ~TForm1() override;

    // The controls, in creation and tab order. Their object names are the
    // member names.
    QGroupBox* GroupBox1;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QPushButton* Button3;
    QCheckBox* cb1;
    QCheckBox* cb2;
    QGroupBox* gb2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QGroupBox* gb3;
    QLineEdit* Edit2;
    QPushButton* Button5;
    QGroupBox* gb4;
    QListWidget* lb1;
    QPushButton* Button4;
    // Under "Clear": how far the running (or the last) pack or unpack is.
    QProgressBar* progressBar;

    // The full path of the settings file this window reads and writes.
    QString configPath() const { return QString::fromLocal8Bit(form_.configPath()); }

    // True while a start action runs; a second one is refused meanwhile.
    bool busy() const { return form_.busy(); }
    // True when no work runs or waits to be told.
    bool idle() const { return form_.idle(); }

    // What the form logic asks of the window.
    std::string text(form::form1::Id control) const override;
    void setText(form::form1::Id control, const std::string& text) override;
    bool checked(form::form1::Id control) const override;
    void setChecked(form::form1::Id control, bool checked) override;
    bool enabled(form::form1::Id control) const override;
    void setEnabled(form::form1::Id control, bool enabled) override;
    form::ListBox& listBox() override;
    void selectRow(int row) override;
    void setProgress(int permille) override;
    void setTitle(const std::string& title) override;
    void setTaskProgress(form::TaskProgress state, int permille) override;
    void showMessage(const std::string& text, const std::string& details = {}) override;
    void showError(const std::string& text, const std::string& details = {}) override;
    bool askYesNo(const std::string& text) override;
    bool askToReplace(const std::string& text) override;
    std::optional<std::string> askOpenFile(const std::string& initial) override;
    std::optional<std::string> chooseFolder(const std::string& folder) override;
    void post(std::function<void()> task) override;
    void setBusyCursor(bool busy) override;
    void requestClose() override;
    bool claimHotkey() override;
    void releaseHotkey() override;

public slots:
    // Each handler shows an error that leaves it in the error box and
    // returns: none of them throws.
    void rb1Click();
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void cb1Click();
    void Edit1Exit();
    void FormCreate();
    // Once the window shows: `opened` is a container named on the command
    // line, which switches the window to UnPack mode.
    void FormShow(const std::optional<form::OpenedContainer>& opened = std::nullopt);
    // Once the window of one piece of work shows, instead of FormShow.
    void startCommandLineWork(const form::CommandLineWork& work) { form_.startCommandLineWork(work); }
    // What the program ends with (MainForm::exitStatus).
    int exitStatus() const { return form_.exitStatus(); }
    // Releases the hotkey and saves the settings; false when the save
    // failed (the error has been shown).
    bool FormClose();

private slots:
    // Runs the oldest task another thread posted.
    void runPosted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    QWidget* control(form::form1::Id control) const;

    // How a box comes to the front: through the key's backend while what a
    // press started runs, else not at all.
    std::function<void(QWidget*)> toFront();

    const FormControls* controls_ = nullptr;  // the table's controls, by their ids
    // What other threads posted, run one task per queued call of runPosted.
    form::PostedTasks posted_;
    ListBoxFileList files_;
    std::unique_ptr<LauncherEntry> launcher_;
    std::unique_ptr<GlobalHotkey> hotkey_;  // Windows key + F9: claimed when cb1 becomes checked
    bool startedByHotkey_ = false;          // the last start action came from a press
    form::MainForm form_;
};

} // namespace dromlet::qt
