// The start action of each mode and the list of a container's members: the
// work the main window runs with its inputs held still, its progress shown
// and the stop asked for by Esc or the close box.

#include "form/main_form.h"

#include "container/members.h"
#include "container/start_action.h"
#include "form/event_pump.h"
#include "form/fd_tool.h"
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
// window's events let through. How it ended is told once it is over, with
// the normal cursor and every file it opened closed.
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
        feedback.pumpEvents = [this] { pump_(); };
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

// The engine's message in a box; a stop asked for by the user is told by the
// form's own words.
void tell(FrontEnd& window, const Result& result)
{
    window.showMessage(result.outcome == Outcome::Interrupted ? std::string(kStopped) : result.message);
}

} // namespace

void MainForm::startAction()
{
    // The work and its message box let events through, the hotkey's
    // included: one start action at a time.
    if (busy_) return;
    // A start that comes while a container is being listed (from the
    // listing's events) ends the listing and runs once it has closed the
    // container.
    if (listing_) {
        startWhenListed_ = true;
        stopListing();
        return;
    }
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
    std::optional<Result> result;
    {
        const auto showFolder = [this](const std::string& folder) { setEditText(Control::Edit2, folder); };
        Work work(window_, stopAsked_, showFolder);
        result = packFolder(container, editText(Control::Edit2), files_, work.feedback());
    }
    if (!result) return;
    tell(window_, *result);
    // Only a whole container goes to the flashing program.
    if (result->outcome == Outcome::Done && window_.checked(Control::cb2)) {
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
    std::optional<Result> result;
    {
        Work work(window_, stopAsked_, nullptr);
        // The list shows what was unpacked: each member once it is whole,
        // so a stopped or failed unpack lists exactly what it wrote.
        FileList& list = files_;
        list.clear();
        Feedback feedback = work.feedback();
        feedback.unpacked = [&list](const std::string& name) { list.append(name); };
        result = unpackFolder(container, folder, feedback);
    }
    if (result) tell(window_, *result);
}

void MainForm::listMembers()
{
    stopListing();
    if (!shown_ || busy_ || !window_.checked(Control::rb2)) return;
    edit1AtLastLook_ = window_.text(Control::Edit1);
    const std::string container = editText(Control::Edit1);
    FileList& list = files_;
    list.clear();
    if (isBlank(container)) return;

    const unsigned reading = listingRun_;
    {
        struct Listing {
            bool& flag;
            bool outer = std::exchange(flag, true);
            ~Listing() { flag = outer; }
        } listing{listing_};
        EventPump pump(window_);
        try {
            // What could be read stays listed; why the rest could not is told
            // by the start action, as for any other container.
            dromlet::listMembers(
                container, [&list](const std::string& name, std::uint64_t) { list.append(name); },
                [&] {
                    pump();
                    return listingRun_ != reading;
                });
        } catch (const host::IoError&) {
        }
    }
    if (!listing_ && std::exchange(startWhenListed_, false)) Button3Click();
}


} // namespace dromlet::form
