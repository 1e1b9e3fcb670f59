#include "form/main_form.h"

#include "container/members.h"
#include "container/start_action.h"
#include "form/event_pump.h"
#include "form/fd_tool.h"
#include "form/settings_file.h"
#include "host/io_error.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>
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

// The controls that would change a running start action's inputs.
constexpr Control kInputs[] = {Control::Edit1, Control::Button1, Control::Edit2,   Control::Button5,
                               Control::rb1,   Control::rb2,     Control::Button4, Control::Button3};

// Disables the inputs for the length of a start action and gives them back
// as they were, on every way out.
class HeldInputs {
public:
    explicit HeldInputs(FrontEnd& window) : window_(window)
    {
        for (std::size_t i = 0; i < std::size(kInputs); ++i) {
            was_[i] = window_.enabled(kInputs[i]);
            window_.setEnabled(kInputs[i], false);
        }
    }
    ~HeldInputs()
    {
        for (std::size_t i = 0; i < std::size(kInputs); ++i) window_.setEnabled(kInputs[i], was_[i]);
    }
    HeldInputs(const HeldInputs&) = delete;
    HeldInputs& operator=(const HeldInputs&) = delete;

private:
    FrontEnd& window_;
    bool was_[std::size(kInputs)] = {};
};

// One pack or unpack as the window shows it: the busy cursor for its length
// (the error path included), the progress bar, the row being packed, and the
// window's events let through. Every message of the engine ends the
// operation, so its box gets the normal cursor.
class Work {
public:
    // `showFolder` puts the pack folder, as it is scanned, into its edit.
    Work(FrontEnd& window, const bool& stopAsked, std::function<void(const std::string&)> showFolder)
        : window_(window), pump_(window, [this] { showRow(); }), stopAsked_(stopAsked),
          showFolder_(std::move(showFolder))
    {
        window_.setProgress(0);
        setCursor(true);
    }
    ~Work()
    {
        showRow();
        setCursor(false);
    }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    Feedback feedback()
    {
        Feedback feedback;
        feedback.message = [this](const std::string& text) {
            showRow();
            setCursor(false);
            window_.showMessage(text);
        };
        feedback.processMessages = [this] { pump_(); };
        feedback.stopRequested = [this] { return stopAsked_; };
        feedback.scanning = showFolder_;
        // Selecting a row costs the window some work: it is done only when the
        // window gets to show it, not for every one of many small members.
        feedback.packing = [this](int row) { rowToShow_ = row; };
        feedback.total = [this](std::uint64_t total) { total_ = total; };
        feedback.progress = [this](std::uint64_t bytes) { showProgress(bytes); };
        return feedback;
    }

private:
    void showRow()
    {
        if (rowToShow_ == rowShown_) return;
        rowShown_ = rowToShow_;
        window_.selectRow(rowShown_);
    }

    void showProgress(std::uint64_t bytes)
    {
        const int permille =
            total_ == 0 ? 1000 : static_cast<int>(std::min(bytes, total_) * 1000 / total_);
        if (permille == shown_) return;
        shown_ = permille;
        window_.setProgress(permille);
    }

    void setCursor(bool busy)
    {
        if (busy == cursor_) return;
        cursor_ = busy;
        window_.setBusyCursor(busy);
    }

    FrontEnd& window_;
    EventPump pump_;
    const bool& stopAsked_;
    std::function<void(const std::string&)> showFolder_;
    std::uint64_t total_ = 0;
    int shown_ = 0;
    int rowToShow_ = -1;
    int rowShown_ = -1;
    bool cursor_ = false;
};

} // namespace

MainForm::MainForm(FrontEnd& window, std::string configPath)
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
        stopListing();
        if (window_.checked(Control::rb1)) {
            window_.setText(Control::gb3, kFolderForPack);
            window_.setText(Control::Button3, kStartPack);
        } else if (window_.checked(Control::rb2)) {
            window_.setText(Control::gb3, kFolderForUnpack);
            window_.setText(Control::Button3, kStartUnpack);
            listMembers();
        }
    });
}

void MainForm::Button1Click()
{
    run([this] {
        if (const auto chosen = window_.askOpenFile(lastOpenedFile_)) {
            lastOpenedFile_ = *chosen;
            setEditText(Control::Edit1, *chosen);
            listMembers();
        }
    });
}

void MainForm::Button3Click()
{
    run([this] { startAction(); });
    // A close that stopped the work goes on once the work has unwound.
    if (closeWhenStopped_ && !busy_) {
        closeWhenStopped_ = false;
        window_.requestClose();
    }
}

void MainForm::Button4Click()
{
    run([this] {
        stopListing();
        window_.fileList().clear();
        window_.setProgress(0);
    });
}

void MainForm::Button5Click()
{
    run([this] {
        if (const auto chosen = window_.chooseFolder(editText(Control::Edit2)))
            setEditText(Control::Edit2, *chosen);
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

void MainForm::Edit1Exit()
{
    run([this] {
        // Leaving the edit as it was lists nothing again; nor does the edit
        // losing the focus as a start action holds it still.
        const std::string text = window_.text(Control::Edit1);
        if (busy_ || text == edit1AtLastLook_) return;
        edit1AtLastLook_ = text;
        listMembers();
    });
}

void MainForm::pathDropped(const std::string& path, bool isFolder)
{
    run([&] {
        if (busy_) return;
        if (isFolder) {
            setEditText(Control::Edit2, path);
        } else {
            setEditText(Control::Edit1, path);
            listMembers();
        }
    });
}

void MainForm::FormCreate()
{
    run([this] { loadSettings(); });
}

void MainForm::FormShow(const std::optional<OpenedContainer>& opened)
{
    shown_ = true;
    if (opened && opened->refused) {
        // Said as the path would be refused when typed; the window keeps
        // what the settings gave it.
        run([] { throw host::IoError(host::kErrPathNotFound); });
    }
    run([&] {
        if (opened && !opened->refused) {
            setEditText(Control::Edit1, opened->path);
            // Switching lists the members; in UnPack mode already, they are
            // listed here.
            if (!window_.checked(Control::rb2)) {
                window_.setChecked(Control::rb2, true);
                return;
            }
        }
        listMembers();
    });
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
    if (busy_) {
        askToStop();
        closeWhenStopped_ = stopAsked_;
        return false;
    }
    stopListing();
    if (FormClose() || closeRefusedOnce_) return true;
    closeRefusedOnce_ = true;
    return false;
}

void MainForm::escapePressed()
{
    if (busy_) askToStop();
}

void MainForm::askToStop()
{
    if (stopAsked_) return;
    // The work may have ended while the question was open.
    if (window_.askYesNo(kStopQuestion) && busy_) stopAsked_ = true;
}

void MainForm::startAction()
{
    // The work and every message box let events through, the hotkey's
    // included; a nested pack would write over files this one holds open.
    if (busy_) return;
    stopListing();
    const BusyFlag busy(busy_);
    stopAsked_ = false;
    const HeldInputs held(window_);

    // Two separate checks: the mode may change while packing.
    if (window_.text(Control::Button3) == kStartPack) pack();
    if (window_.text(Control::Button3) == kStartUnpack) unpack();
}

void MainForm::pack()
{
    const std::string container = editText(Control::Edit1);
    std::optional<Outcome> outcome;
    {
        const auto showFolder = [this](const std::string& folder) { setEditText(Control::Edit2, folder); };
        Work work(window_, stopAsked_, showFolder);
        outcome = packFolder(container, editText(Control::Edit2), window_.fileList(), work.feedback());
    }
    if (outcome == Outcome::Interrupted) window_.showMessage(kStopped);
    // Only a whole container goes to the flashing program.
    if (outcome == Outcome::Done && window_.checked(Control::cb2)) {
        try {
            launchFdTool(fdToolParameters(container), fdToolFolder(container));
        } catch (const host::IoError& error) {
            // Said of the program, so that it does not read as a failed pack.
            throw std::runtime_error(std::string("Cannot start ") + kFdToolProgram + ": " + error.what());
        }
    }
}

void MainForm::unpack()
{
    const std::string container = editText(Control::Edit1);
    const std::string folder = editText(Control::Edit2);
    if (isBlank(container) || isBlank(folder)) return;
    std::optional<Outcome> outcome;
    {
        Work work(window_, stopAsked_, nullptr);
        // The list shows what was unpacked: each member once it is whole,
        // so a stopped or failed unpack lists exactly what it wrote.
        FileList& list = window_.fileList();
        list.clear();
        Feedback feedback = work.feedback();
        feedback.unpacked = [&list](const std::string& name) { list.append(name); };
        outcome = unpackFolder(container, folder, feedback);
    }
    if (outcome == Outcome::Interrupted) window_.showMessage(kStopped);
}

void MainForm::listMembers()
{
    stopListing();
    if (!shown_ || busy_ || !window_.checked(Control::rb2)) return;
    edit1AtLastLook_ = window_.text(Control::Edit1);
    const std::string container = editText(Control::Edit1);
    FileList& list = window_.fileList();
    list.clear();
    if (isBlank(container)) return;

    const unsigned reading = listingRun_;
    struct Listing {
        bool& flag;
        bool outer = std::exchange(flag, true);
        ~Listing() { flag = outer; }
    } listing{listing_};
    EventPump pump(window_);
    try {
        // What could be read stays listed; why the rest could not is told by
        // the start action, as for any other container.
        dromlet::listMembers(
            container, [&list](const std::string& name, std::uint64_t) { list.append(name); },
            [&] {
                pump();
                return listingRun_ != reading;
            });
    } catch (const host::IoError&) {
    }
}

std::string MainForm::editText(Control edit) const
{
    std::string shown = window_.text(edit);
    const auto set = setTexts_.find(edit);
    if (set != setTexts_.end() && set->second.readBack == shown) return set->second.bytes;
    return shown;
}

void MainForm::setEditText(Control edit, const std::string& text)
{
    window_.setText(edit, text);
    setTexts_[edit] = {text, window_.text(edit)};
}

void MainForm::loadSettings()
{
    const auto lines = readSettingsLines(configPath_);
    if (!lines) return;
    const auto line = [&lines](int index) -> const std::string& {
        if (static_cast<std::size_t>(index) >= lines->size()) throw missingLine(index);
        return (*lines)[static_cast<std::size_t>(index)];
    };
    setEditText(Control::Edit1, line(0));
    setEditText(Control::Edit2, line(1));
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
    addLine(editText(Control::Edit1));
    addLine(editText(Control::Edit2));
    addLine(window_.checked(Control::rb2) ? "1" : "0");
    addLine(window_.checked(Control::cb2) ? "1" : "0");
    addLine(window_.checked(Control::cb1) ? "1" : "0");
    writeSettingsFile(configPath_, content);
}

} // namespace dromlet::form
