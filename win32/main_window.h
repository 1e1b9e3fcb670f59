#pragma once

// The main window as native Windows controls, bound to the form logic: the
// controls' messages call MainForm's handlers, which are named after the
// controls and events they belong to and decide what happens.

#include "form/main_form.h"
#include "form/posted_tasks.h"
#include "form/front_end.h"
#include "win32/form_window.h"
#include "win32/list_box_file_list.h"

#include <functional>
#include <string>

#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

namespace dromlet::win32 {

inline constexpr int kHotkeyId = 28123;

class TForm1 final : public FormWindow, public form::FrontEnd {
public:
    // Creates the window hidden and loads the settings file `configPath`
    // (config.txt in the folder that was current when the program started).
    // `oneWork`: the window is there for one form::CommandLineWork (see
    // MainForm).
    explicit TForm1(std::string configPath, bool oneWork = false);
    ~TForm1() override;

    // Once the window shows: `opened` is a container named on the command
    // line, which switches the window to UnPack mode.
    void FormShow(const std::optional<form::OpenedContainer>& opened);

    // Once the window of one piece of work shows, instead of FormShow.
    void startCommandLineWork(const form::CommandLineWork& work) { form_.startCommandLineWork(work); }
    // What the program ends with (MainForm::exitStatus).
    int exitStatus() const { return form_.exitStatus(); }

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

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void clicked(int index);
    void modeClicked();
    void filesDropped(HDROP drop);

    void runPosted();
    void showTaskProgress();

    // What other threads posted, run one task per kRunPosted message.
    form::PostedTasks posted_;
    ListBoxFileList files_;
    bool packChecked_ = true;  // which mode button was checked when last looked at
    bool hotkeyHeld_ = false;
    bool busyCursor_ = false;
    HWND heldFocus_ = nullptr;  // the control that had the focus when it was disabled
    // The window's button on the task bar, which shows the work's progress:
    // taken once the shell has made the button (or at first use), and again
    // whenever it makes it anew.
    const UINT taskbarButtonCreated_ = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
    ITaskbarList3* taskbar_ = nullptr;
    form::TaskProgress taskState_ = form::TaskProgress::None;
    int taskPermille_ = 0;
    form::MainForm form_;
};

} // namespace dromlet::win32
