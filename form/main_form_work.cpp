// The start action of each mode and the list of a container's members: the
// work the main window runs on a thread of its own, with its inputs held
// still, its progress shown and the stop asked for by Esc or the close box.

#include "form/main_form.h"

#include "container/listing.h"
#include "container/scan.h"
#include "container/start_action.h"
#include "form/fd_tool.h"
#include "form/file_list_model.h"
#include "form/question_hold.h"
#include "form/shown_file_list.h"
#include "form/unpack_question.h"
#include "form/test_hooks.h"
#include "form/window_path.h"
#include "host/io_error.h"
#include "host/name_display.h"
#include "text/text.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace dromlet::form {
namespace {

// The controls that would change a running start action's inputs.
constexpr form1::Id kInputs[] = {form1::Edit1, form1::Button1, form1::Edit2,   form1::Button5,
                                 form1::rb1,   form1::rb2,     form1::Button4, form1::Button3};
static_assert(std::size(kInputs) == 8);

Clock newsClock;
std::function<void()> heldHook;

std::chrono::steady_clock::time_point newsTime()
{
    return newsClock ? newsClock() : std::chrono::steady_clock::now();
}

} // namespace

void setNewsClock(Clock clock)
{
    newsClock = std::move(clock);
}

void setHeldHook(std::function<void()> hook)
{
    heldHook = std::move(hook);
}

// One pack, unpack or listing. The work's thread fills in the rows and the
// latest figures; the window's thread shows them when the posted news comes.
struct MainForm::Run : std::enable_shared_from_this<Run> {
    // Look: the look at an unpack's targets before it writes anything.
    enum class Kind { Pack, Unpack, List, Look };
    explicit Run(Kind kind) : kind(kind) {}

    // For the work's thread: posts what there is to show to the window's
    // thread, at once when `now`, else at most every kNewsPeriod, and never
    // while earlier news is still waiting there.
    void news(MainForm& form, bool now = false)
    {
        if (newsPosted) return;
        const auto at = newsTime();
        if (!now && at - lastNews < kNewsPeriod) return;
        lastNews = at;
        newsPosted = true;
        form.window_.post([&form, self = shared_from_this()] { form.run([&] { form.showNews(*self); }); });
    }

    // For the work's thread, where nothing it shows is under way: a stop
    // question wanted is asked now, and the work holds before its next step
    // that shows until it is answered.
    void askIfWanted(MainForm& form)
    {
        if (!hold.take()) return;
        form.window_.post([&form, self = shared_from_this()] { form.run([&] { form.askToStop(*self); }); });
    }

    // For the work's thread, right before a step that shows: waits while the
    // stop question is open; false when the answer stopped the work.
    bool mayCommit(MainForm& form)
    {
        askIfWanted(form);
        if (hold.held() && heldHook) heldHook();
        hold.waitWhileHeld();
        return !stop;
    }

    const Kind kind;
    std::string container;  // the FD tool's, after a pack; the unpack's as a window text
    std::string folderText; // the unpack's, as a window text
    // Written by the work's thread before it posts its end: the container
    // it read failed without beginning with the signature record.
    bool notContainer = false;
    FileListModel rows;
    std::atomic<bool> stop{false};
    QuestionHold hold;

    // Set by the work, taken by the window.
    std::mutex folderMutex;
    std::optional<std::string> folder;  // the pack folder as scanned
    std::atomic<int> row{-1};           // the row being packed
    std::atomic<std::uint64_t> total{0};
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> progressed{false};
    std::atomic<bool> newsPosted{false};
    std::chrono::steady_clock::time_point lastNews{};  // the work's thread only

    // Written by the work's thread before it posts its end; read once the
    // thread has been joined.
    std::optional<Result> result;
    std::exception_ptr error;
    // Of a look: the files changed after the container was made, and
    // whether the failure is targets that would stop the unpack.
    std::vector<ReplacedFile> newer;
    bool targetsStop = false;

    // The window's thread only.
    bool dropped = false;  // nothing more of it is shown
    bool ended = false;    // its thread has been joined
    int rowShown = -1;
    int permilleShown = 0;
};

namespace {

// What a box shows under the described text of a failure: what it
// concerns and why, in the chosen language (the file, "not a container",
// where the damage begins). Empty where the text says it all.
std::string resultDetails(const Result& result, bool notContainer)
{
    if (result.outcome != Outcome::Failed || !result.problems.empty()) return {};
    if (result.isIoError()) return host::escapeControls(result.path);
    std::string details;
    if (notContainer) details = text::tr(messages::kNotAContainer);
    if (result.damaged) {
        const std::string offset = std::to_string(result.offset);
        if (!details.empty()) details += '\n';
        details += result.member.empty()
                       ? text::trFormat("damaged at byte %1", {offset})
                       : text::trFormat("damaged at byte %1 (%2)", {offset, host::escapeControls(result.member)});
    } else if (!result.path.empty()) {
        details = host::escapeControls(result.path);
        if (result.cause != 0) details += ": " + host::ioErrorText(result.cause);
    }
    return details;
}

// How the work ended, in the message box: its success or failure message,
// or "Stopped." for a stop asked for by the user, and under a failure what
// it concerns. An input/output error goes to the error box instead, once
// the inputs are given back.
void tell(FrontEnd& window, const Result& result, bool notContainer)
{
    if (result.outcome != Outcome::Blank) window.showMessage(resultText(result), resultDetails(result, notContainer));
}

// How many targets that would stop an unpack the error box names.
constexpr std::size_t kTargetsNamed = 10;

// What the error box shows under its text for targets that would stop an
// unpack: each on its own line with why, the first ten and how many more.
std::string targetsDetails(const Result& result)
{
    std::string shown;
    std::size_t count = 0;
    const auto add = [&](const Result& target) {
        if (count++ >= kTargetsNamed) return;
        if (!shown.empty()) shown += '\n';
        shown += host::escapeName(target.path) + ": " + resultText(target);
    };
    add(result);
    for (const Result& other : result.others) add(other);
    if (count > kTargetsNamed) shown += "\n" + text::trFormat("and %1 more", {std::to_string(count - kTargetsNamed)});
    return shown;
}

} // namespace

MainForm::~MainForm()
{
    endWork();
}

void MainForm::endWork() noexcept
{
    if (!worker_.joinable()) return;
    work_->stop = true;
    work_->hold.release();
    worker_.join();
}

void MainForm::startWork(const std::shared_ptr<Run>& work, std::function<Result(Run&)> body)
{
    work_ = work;
    try {
        worker_ = std::thread([this, work, body = std::move(body)] {
            try {
                work->result = body(*work);
            } catch (...) {
                work->error = std::current_exception();
            }
            window_.post([this, work] { workEnded(work); });
        });
    } catch (...) {
        // No thread to be had: the work ends at once with why.
        work->error = std::current_exception();
        window_.post([this, work] { workEnded(work); });
    }
}

void MainForm::showNews(Run& work)
{
    // While the stop question is open nothing more is shown; what the work
    // posts waits until it is answered.
    if (asking_) {
        newsHeld_ = true;
        return;
    }
    // Cleared first: what the work sets from here on is posted again.
    work.newsPosted = false;
    if (work.dropped) return;
    if (auto fresh = work.rows.takeNew(); !fresh.empty()) appendShown(window_.listBox(), fresh);
    std::optional<std::string> folder;
    {
        const std::lock_guard lock(work.folderMutex);
        folder.swap(work.folder);
    }
    if (folder) setEditText(form1::Edit2, *folder);
    if (const int row = work.row; row != work.rowShown && row >= 0) {
        work.rowShown = row;
        window_.selectRow(row);
    }
    if (work.kind != Run::Kind::List) {
        const std::uint64_t total = work.total;
        const std::uint64_t done = work.done;
        const int permille = !work.progressed ? 0
                             : total == 0     ? 1000
                                              : static_cast<int>(std::min(done, total) * 1000 / total);
        if (permille != work.permilleShown) {
            work.permilleShown = permille;
            window_.setProgress(permille);
            showShare(permille);
        }
    }
}

void MainForm::workEnded(const std::shared_ptr<Run>& work)
{
    // A stop question still open is answered first: the end is told after it.
    if (asking_) {
        endWaiting_ = true;
        return;
    }
    if (worker_.joinable()) worker_.join();
    work->ended = true;
    // A question wanted and not yet asked has nothing left to stop.
    work->hold.release();
    closeWanted_ = false;
    run([&] { showNews(*work); });
    if (work->kind == Run::Kind::Look) {
        looked(work);
        return;
    }
    if (work->kind == Run::Kind::List) {
        // A container of which nothing could be listed says why in the
        // list's place, rather than looking empty.
        if (!work->dropped && work->result && work->result->outcome == Outcome::Failed &&
            window_.listBox().count() == 0) {
            const Result& result = *work->result;
            std::string why = work->notContainer ? text::tr(messages::kNotAContainer) : resultText(result);
            if (!work->notContainer && result.damaged) why += " (" + resultDetails(result, false) + ")";
            run([&] { window_.listBox().showNote(text::trFormat("Cannot be listed: %1", {why})); });
        }
        state_ = State::Idle;
        if (std::exchange(closeWhenStopped_, false)) {
            window_.requestClose();
            return;
        }
        switch (std::exchange(then_, Then::Nothing)) {
        case Then::Nothing: break;
        case Then::List: run([this] { listMembers(); }); break;
        case Then::Start: Button3Click(); break;
        }
        return;
    }
    tellEnd(*work);
}

void MainForm::tellEnd(Run& work)
{
    showBusy(false);
    // The box comes with the inputs still held, so that no second start
    // begins from it; an error is shown once they are given back.
    std::exception_ptr failure = work.error;
    // An input/output error and the problems a pack found go to the error box.
    const bool ioFailure = work.result && (work.result->isIoError() || !work.result->problems.empty());
    const bool failed = failure || (work.result && work.result->outcome == Outcome::Failed);
    workDone_ = !failure && work.result && work.result->outcome == Outcome::Done;
    // The work no longer runs: the title says so before the box does; a
    // failure shows beside the window until it has been told.
    showNoShare(failed ? TaskProgress::Failed : TaskProgress::None, work.permilleShown);
    if (!failure && work.result && !ioFailure) {
        try {
            tell(window_, *work.result, work.notContainer);
            // Only a whole container goes to the flashing program.
            if (work.kind == Run::Kind::Pack && work.result->outcome == Outcome::Done &&
                window_.checked(form1::cb2)) {
                try {
                    launchFdTool(fdToolParameters(work.container), fdToolFolder(work.container));
                } catch (const host::IoError& error) {
                    // Said of the program, so that it does not read as a failed pack.
                    throw std::runtime_error(text::trFormat("Cannot start fd.exe: %1", {error.what()}));
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    for (std::size_t i = 0; i < std::size(kInputs); ++i) window_.setEnabled(kInputs[i], inputsWere_[i]);
    state_ = State::Idle;
    if (ioFailure) {
        try {
            // One such target is told as any input/output error is.
            if (work.targetsStop && !work.result->others.empty())
                window_.showError(text::tr("Nothing was unpacked: these files cannot be written."),
                                  targetsDetails(*work.result));
            else
                window_.showError(resultText(*work.result), resultDetails(*work.result, work.notContainer));
        } catch (...) {
            // Nothing is left to show it with; the program goes on all the same.
        }
    }
    if (failure) run([&] { std::rethrow_exception(failure); });
    if (failed) showNoShare(TaskProgress::None, 0);
    // A close that stopped the work goes on now; the window of one piece of
    // work closes once it has been told.
    if (std::exchange(closeWhenStopped_, false) || oneWork_) window_.requestClose();
}

void MainForm::showShare(int permille)
{
    window_.setTaskProgress(TaskProgress::Working, permille);
    // Whole percent, as the bar's own text counts them.
    const int percent = permille * 100 / kProgressRange;
    if (percent == percentShown_) return;
    percentShown_ = percent;
    window_.setTitle(text::trFormat("%1% — %2", {std::to_string(percent), text::tr(form1::kWindowDesign.caption)}));
}

void MainForm::showNoShare(TaskProgress state, int permille)
{
    window_.setTaskProgress(state, permille);
    if (percentShown_ < 0) return;
    percentShown_ = -1;
    window_.setTitle(text::tr(form1::kWindowDesign.caption));
}

void MainForm::wantToStop(bool closing)
{
    // Stopping already: a close then closes once the stop has been told.
    if (work_->stop) {
        if (closing) closeWhenStopped_ = true;
        return;
    }
    if (closing) closeWanted_ = true;
    // Asked once the work holds where nothing it shows is under way: no
    // file is taking its name as the question opens.
    work_->hold.want();
}

void MainForm::askToStop(Run& work)
{
    // Posted before the work's end, which comes after it; an end told
    // already leaves nothing to ask about.
    if (work.ended) {
        work.hold.release();
        return;
    }
    bool yes = false;
    asking_ = true;
    try {
        yes = window_.askYesNo(text::tr(kStopQuestion));
    } catch (...) {
        asking_ = false;
        answered(work, false);
        throw;
    }
    asking_ = false;
    answered(work, yes);
}

void MainForm::answered(Run& work, bool yes)
{
    // The work may have ended while the question was open (a failure; any
    // other end waits for the answer): then there is nothing left to stop.
    if (yes && !endWaiting_) {
        work.stop = true;
        if (closeWanted_) closeWhenStopped_ = true;
    }
    closeWanted_ = false;
    work.hold.release();
    if (std::exchange(newsHeld_, false)) run([&] { showNews(work); });
    afterQuestion();
}

void MainForm::afterQuestion()
{
    if (std::exchange(endWaiting_, false)) workEnded(work_);
}

void MainForm::stopListing()
{
    if (!listing()) return;
    work_->stop = true;
    work_->dropped = true;
    if (then_ == Then::List) then_ = Then::Nothing;
}

void MainForm::startAction()
{
    // The box at the end of the work lets events through, the hotkey's
    // included: one start action at a time.
    if (busy()) return;
    // A start that comes while a container is being listed ends the listing
    // and runs once its thread has closed the container.
    if (listing()) {
        stopListing();
        then_ = Then::Start;
        return;
    }
    const bool packing = mode_ == Mode::Pack;
    const std::string container = editText(form1::Edit1);
    const std::string folder = editText(form1::Edit2);
    if (isBlank(container) || isBlank(folder)) return;

    state_ = State::Working;
    for (std::size_t i = 0; i < std::size(kInputs); ++i) {
        inputsWere_[i] = window_.enabled(kInputs[i]);
        window_.setEnabled(kInputs[i], false);
    }
    window_.setProgress(0);
    showShare(0);
    showBusy(true);
    if (packing) {
        startRun(true, container, folder);
        return;
    }
    // An unpack looks at its targets first: what would stop it half-way
    // stops it now, and files changed after the container was made are
    // replaced only once the user says so. The list still shows the members
    // meanwhile.
    // A note in the list's place (a container that could not be listed)
    // goes as the unpack starts; the members listed stay until it writes.
    if (window_.listBox().count() == 0) window_.listBox().clear();
    auto look = std::make_shared<Run>(Run::Kind::Look);
    look->container = container;
    look->folderText = folder;
    startWork(look, [this, container = hostPath(container), folder = hostPath(folder)](Run& self) -> Result {
        // The look shows nothing: a stop question wanted is asked between
        // its records, and it goes on meanwhile.
        TargetsLook found = lookAtTargets(container, folder, ExistingFiles::Replace, {}, [this, &self] {
            self.askIfWanted(*this);
            return self.stop.load();
        });
        self.newer = std::move(found.newer);
        self.targetsStop = found.targetsStop;
        return found.result;
    });
}

void MainForm::looked(const std::shared_ptr<Run>& look)
{
    if (look->error || !look->result || look->result->outcome != Outcome::Done) {
        tellEnd(*look);
        return;
    }
    if (!look->newer.empty()) {
        // Nothing runs while the question is up: neither the busy cursor
        // nor a share in the title.
        showBusy(false);
        showNoShare(TaskProgress::None, 0);
        bool replace = false;
        run([&] { replace = window_.askToReplace(replaceQuestion(look->newer, look->folderText, look->container)); });
        // Cancel, or a close asked for meanwhile: nothing is written, and
        // the list and the edits stay as they are.
        if (!replace || closeWhenStopped_) {
            look->result = Result::blank();
            tellEnd(*look);
            return;
        }
    }
    showBusy(true);
    showShare(0);
    startRun(false, look->container, look->folderText);
}

void MainForm::showBusy(bool busy)
{
    if (std::exchange(busyCursorShown_, busy) != busy) window_.setBusyCursor(busy);
}

void MainForm::startRun(bool packing, const std::string& container, const std::string& folder)
{
    // A pack lists what it scans; an unpack each member once it is whole, so
    // a stopped or failed unpack lists exactly what it wrote.
    window_.listBox().clear();

    auto work = std::make_shared<Run>(packing ? Run::Kind::Pack : Run::Kind::Unpack);
    work->container = container;
    // The folder edit shows the pack folder as it is scanned: ending in "\".
    const std::string shownFolder = packing ? endingInSeparator(folder, kWindowSeparator) : folder;
    startWork(work, [this, packing, container = hostPath(container), folder = hostPath(shownFolder),
                     shownFolder](Run& self) -> Result {
        Feedback feedback;
        // Read between the pieces of the work; the scan tells nothing else,
        // so the rows it has found go out from here too.
        feedback.stopRequested = [this, &self] {
            self.news(*this);
            self.askIfWanted(*this);
            return self.stop.load();
        };
        feedback.mayCommit = [this, &self] { return self.mayCommit(*this); };
        feedback.scanning = [this, &self, &shownFolder](const std::string&) {
            {
                const std::lock_guard lock(self.folderMutex);
                self.folder = shownFolder;
            }
            self.news(*this, true);
        };
        feedback.packing = [this, &self](int row) {
            self.row = row;
            self.news(*this);
        };
        feedback.total = [&self](std::uint64_t total) { self.total = total; };
        feedback.progress = [this, &self](std::uint64_t bytes) {
            self.done = bytes;
            // The bar moves from the first piece on.
            self.news(*this, !self.progressed.exchange(true));
        };
        if (packing) return packFolder(container, folder, self.rows, feedback);
        feedback.unpacked = [this, &self](const std::string& name) {
            self.rows.append(name);
            self.news(*this);
        };
        Result unpacked = unpackFolder(container, folder, feedback);
        if (unpacked.damaged) self.notContainer = !beginsWithSignature(container);
        return unpacked;
    });
}

void MainForm::listMembers()
{
    stopListing();
    if (!shown_ || busy() || !window_.checked(form1::rb2)) return;
    edit1AtLastLook_ = window_.text(form1::Edit1);
    const std::string container = editText(form1::Edit1);
    window_.listBox().clear();
    if (isBlank(container)) return;
    // The reading before still holds the container: this one follows it.
    if (listing()) {
        if (then_ == Then::Nothing) then_ = Then::List;
        return;
    }

    state_ = State::Listing;
    auto work = std::make_shared<Run>(Run::Kind::List);
    startWork(work, [this, container = hostPath(container)](Run& self) -> Result {
        // What could be read stays listed; why the rest could not is told
        // by the start action, as for any other container.
        bool listed = false;
        Result result = dromlet::listMembers(
            container,
            [&](const std::string& name, std::uint64_t) {
                listed = true;
                self.rows.append(name);
                self.news(*this);
            },
            [&self] { return self.stop.load(); });
        if (result.outcome == Outcome::Failed && !result.isIoError() && !listed)
            self.notContainer = !beginsWithSignature(container);
        return result;
    });
}

} // namespace dromlet::form
