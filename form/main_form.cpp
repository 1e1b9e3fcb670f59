#include "form/main_form.h"

#include "container/start_action.h"
#include "form/fd_tool.h"
#include "form/settings_file.h"

#include <exception>
#include <optional>
#include <utility>

namespace dromlet::form {
namespace {

// Clears the flag on every way out, the error path included.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

// The busy cursor for the length of a pack or unpack, the error path
// included; every message of the engine ends the operation, so its box gets
// the normal cursor.
class BusyCursor {
public:
    explicit BusyCursor(MainWindow& window) : window_(window) { set(true); }
    ~BusyCursor() { set(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void set(bool busy)
    {
        if (busy == shown_) return;
        shown_ = busy;
        window_.setBusyCursor(busy);
    }

private:
    MainWindow& window_;
    bool shown_ = false;
};

Feedback feedbackOf(MainWindow& window, BusyCursor& cursor)
{
    Feedback feedback;
    feedback.message = [&window, &cursor](const std::string& text) {
        cursor.set(false);
        window.showMessage(text);
    };
    feedback.processMessages = [&window] { window.processEvents(); };
    feedback.scanning = [&window](const std::string& folder) { window.setText(Control::Edit2, folder); };
    return feedback;
}

} // namespace

MainForm::MainForm(MainWindow& window, std::string configPath)
    : window_(window), configPath_(std::move(configPath))
{
}

bool MainForm::run(const std::function<void()>& handler) noexcept
{
    try {
        try {
            handler();
            return true;
        } catch (const std::exception& error) {
            window_.showError(error.what());
        } catch (...) {
            window_.showError("Unknown error");
        }
    } catch (...) {
        // Nothing is left to show it with; the program goes on all the same.
    }
    return false;
}

void MainForm::rb1Click()
{
    run([this] {
        if (window_.checked(Control::rb1)) {
            window_.setText(Control::gb3, kFolderForPack);
            window_.setText(Control::Button3, kStartPack);
        } else if (window_.checked(Control::rb2)) {
            window_.setText(Control::gb3, kFolderForUnpack);
            window_.setText(Control::Button3, kStartUnpack);
        }
    });
}

void MainForm::Button1Click()
{
    run([this] {
        if (const auto chosen = window_.askOpenFile(lastOpenedFile_)) {
            lastOpenedFile_ = *chosen;
            window_.setText(Control::Edit1, *chosen);
        }
    });
}

void MainForm::Button3Click()
{
    run([this] { startAction(); });
}

void MainForm::Button4Click()
{
    run([this] { window_.fileList().clear(); });
}

void MainForm::Button5Click()
{
    run([this] {
        if (const auto chosen = window_.chooseFolder(window_.text(Control::Edit2)))
            window_.setText(Control::Edit2, *chosen);
    });
}

void MainForm::cb1Click()
{
    run([this] {
        // A refused claim leaves the box checked: it shows the wish, and the
        // next change of it tries again.
        if (window_.checked(Control::cb1) && !window_.claimHotkey()) window_.showMessage(kHotkeyRefused);
        if (!window_.checked(Control::cb1)) window_.releaseHotkey();
    });
}

void MainForm::FormCreate()
{
    run([this] { loadSettings(); });
}

bool MainForm::FormClose()
{
    // The hotkey is released before the save, so a failed save leaves it
    // released too.
    window_.releaseHotkey();
    return run([this] { saveSettings(); });
}

bool MainForm::closeRequested()
{
    if (FormClose() || closeRefusedOnce_) return true;
    closeRefusedOnce_ = true;
    return false;
}

void MainForm::startAction()
{
    // The scan and every message box let events through, the hotkey's
    // included; a nested pack would write over files this one holds open.
    if (busy_) return;
    const BusyFlag busy(busy_);

    // Two separate checks: the mode may change while packing.
    if (window_.text(Control::Button3) == kStartPack) pack();
    if (window_.text(Control::Button3) == kStartUnpack) unpack();
}

void MainForm::pack()
{
    const std::string container = window_.text(Control::Edit1);
    std::optional<Outcome> outcome;
    {
        BusyCursor cursor(window_);
        outcome = packFolder(container, window_.text(Control::Edit2), window_.fileList(),
                             feedbackOf(window_, cursor));
    }
    if (outcome && window_.checked(Control::cb2)) launchFdTool(fdToolParameters(container), fdToolFolder(container));
}

void MainForm::unpack()
{
    BusyCursor cursor(window_);
    unpackFolder(window_.text(Control::Edit1), window_.text(Control::Edit2), feedbackOf(window_, cursor));
}

void MainForm::loadSettings()
{
    const auto lines = readSettingsLines(configPath_);
    if (!lines) return;
    const auto line = [&lines](int index) -> const std::string& {
        if (static_cast<std::size_t>(index) >= lines->size()) throw missingLine(index);
        return (*lines)[static_cast<std::size_t>(index)];
    };
    window_.setText(Control::Edit1, line(0));
    window_.setText(Control::Edit2, line(1));
    if (line(2) == "1")
        window_.setChecked(Control::rb2, true);
    else
        window_.setChecked(Control::rb1, true);
    window_.setChecked(Control::cb2, line(3) == "1");
    window_.setChecked(Control::cb1, line(4) == "1");
}

void MainForm::saveSettings()
{
    std::string content;
    const auto addLine = [&content](const std::string& line) { content += line + "\r\n"; };
    addLine(window_.text(Control::Edit1));
    addLine(window_.text(Control::Edit2));
    addLine(window_.checked(Control::rb2) ? "1" : "0");
    addLine(window_.checked(Control::cb2) ? "1" : "0");
    addLine(window_.checked(Control::cb1) ? "1" : "0");
    writeSettingsFile(configPath_, content);
}

} // namespace dromlet::form
