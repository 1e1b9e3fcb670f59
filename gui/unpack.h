#pragma once

// The main window. Every action of the program starts here: the handlers keep
// the names of the controls and events they belong to, and the work routines
// hand the engine this window's file list, message box and message pump.

#include "container/engine.h"
#include "gui/list_box_file_list.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace dromlet::gui {

class GlobalHotkey;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Sets the global reference to the new window, then loads the settings
    // file from `configFolder` (the folder that was current when the program
    // started).
    explicit TForm1(const QString& configFolder, QWidget* parent = nullptr);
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

    // The work routines over this window's file list and message box.
    void ScanDir(const QString& folder);
    Outcome PackFiles(const QString& folder, const QString& container);
    Outcome UnpackFile(const QString& container, const QString& folder);

    // The full path of the settings file this window reads and writes.
    QString configPath() const { return configPath_; }

    // True while a start action runs; a second one is refused meanwhile.
    bool busy() const { return busy_; }

public slots:
    // Each handler shows an error that leaves it in the error box and
    // returns: none of them throws.
    void rb1Click();
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void cb1Click();
    void FormCreate();
    // Releases the hotkey and saves the settings; false when the save
    // failed (the error has been shown).
    bool FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createControls();
    void startAction();
    void pack();
    void unpack();
    void loadSettings();
    void saveSettings();
    Feedback feedback();
    void setBusyCursor(bool busy);

    // The busy cursor for the length of a pack or unpack, the error path
    // included.
    class BusyCursor {
    public:
        explicit BusyCursor(TForm1& form);
        ~BusyCursor();
        BusyCursor(const BusyCursor&) = delete;
        BusyCursor& operator=(const BusyCursor&) = delete;

    private:
        TForm1& form_;
    };

    QString configPath_;
    ListBoxFileList files_;
    std::unique_ptr<GlobalHotkey> hotkey_;  // Windows key + F9: claimed when cb1 becomes checked
    QString lastOpenedFile_;  // what the file dialog opens with next
    bool busy_ = false;
    bool busyCursor_ = false;
    bool closeRefusedOnce_ = false;
};

// The main window while it exists: the folder chooser and the hotkey reach it
// through this. Set before the window loads its settings.
extern TForm1* Form1;

} // namespace dromlet::gui
