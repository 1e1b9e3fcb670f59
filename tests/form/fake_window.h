#pragma once

// A main window without a toolkit for the form logic's tests: the controls
// are plain values, the boxes and dialogs record what they were asked and
// answer what the test set beforehand. What the work posts waits in a queue
// until the test runs it with settle(), on the test's own thread as a
// toolkit runs it on the window's; the work waits meanwhile, so that an
// event the test makes between two posted tasks comes between two pieces
// of the work.

#include "form/main_form.h"
#include "form/front_end.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dromlet::form::test {

// The list box: each row's name and the text it shows.
class FakeListBox final : public ListBox {
public:
    int count() const override { return static_cast<int>(names_.size()); }
    std::string name(int index) const override { return names_.at(static_cast<std::size_t>(index)); }
    void append(const std::string& name, const std::string& shown) override
    {
        names_.push_back(name);
        shown_.push_back(shown);
    }
    void clear() override
    {
        names_.clear();
        shown_.clear();
        note_.clear();
    }
    void showNote(const std::string& why) override
    {
        clear();
        note_ = why;
    }
    // The note shown in the list's place, empty when none.
    const std::string& note() const { return note_; }
    const std::vector<std::string>& rows() const { return names_; }
    const std::vector<std::string>& shown() const { return shown_; }

private:
    std::vector<std::string> names_;
    std::vector<std::string> shown_;
    std::string note_;
};

class FakeWindow final : public FrontEnd {
public:
    FakeWindow();
    ~FakeWindow() override;
    FakeWindow(FakeWindow&&) noexcept;
    FakeWindow& operator=(FakeWindow&&) noexcept;

    // Wires the handlers a toolkit would fire on a change of state.
    void bind(MainForm& form) { form_ = &form; }

    std::string text(form1::Id control) const override;
    void setText(form1::Id control, const std::string& text) override { texts[control] = text; }
    bool checked(form1::Id control) const override;
    void setChecked(form1::Id control, bool checked) override;
    bool enabled(form1::Id control) const override { return !disabled.contains(control); }
    void setEnabled(form1::Id control, bool enabled) override;
    ListBox& listBox() override { return list; }
    void selectRow(int row) override { selected.push_back(row); }
    void setProgress(int permille) override { progress.push_back(permille); }
    void setTitle(const std::string& text) override { titles.push_back(text); }
    void setTaskProgress(TaskProgress state, int permille) override { taskProgress.emplace_back(state, permille); }
    void showMessage(const std::string& text, const std::string& more) override
    {
        messages.push_back(text);
        details.push_back(more);
        if (whileMessageShows) whileMessageShows();
    }
    void showError(const std::string& text, const std::string& more) override
    {
        errors.push_back(text);
        details.push_back(more);
        if (whileMessageShows) whileMessageShows();
    }
    bool askYesNo(const std::string& text) override;
    bool askToReplace(const std::string& text) override
    {
        replaceQuestions.push_back(text);
        if (whileReplaceAsked) whileReplaceAsked();
        return answerReplace;
    }
    std::optional<std::string> askOpenFile(const std::string& initial) override;
    std::optional<std::string> chooseFolder(const std::string& folder) override;
    void post(std::function<void()> task) override;
    void setBusyCursor(bool busy) override { cursor.push_back(busy); }
    void requestClose() override { ++closes; }
    bool claimHotkey() override;
    void releaseHotkey() override { hotkeyCalls.push_back("release"); }

    std::map<form1::Id, std::string> texts;
    std::map<form1::Id, bool> states;
    FakeListBox list;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    // What each box showed under its text, in the order of the boxes.
    std::vector<std::string> details;
    std::vector<bool> cursor;
    std::set<form1::Id> disabled;
    std::vector<int> selected;
    std::vector<int> progress;
    std::vector<std::string> titles;
    std::vector<std::pair<TaskProgress, int>> taskProgress;
    std::vector<std::string> questions;
    bool answerYes = false;
    std::vector<std::string> replaceQuestions;
    bool answerReplace = false;
    // Run while the question before replacing files is up.
    std::function<void()> whileReplaceAsked;
    int closes = 0;
    std::vector<std::string> hotkeyCalls;
    std::vector<std::string> dialogCalls;
    std::optional<std::string> nextOpenFile;
    std::optional<std::string> nextFolder;
    bool refuseHotkey = false;
    // Runs the posted tasks until the form has no work left and nothing is
    // waiting.
    void settle();

    // Run once right before the next posted task, as an event would be.
    std::function<void()> duringEvents;
    // Sets duringEvents from the work's thread.
    void duringNextEvents(std::function<void()> events);
    // From the work's thread: runs `event` as the next posted task and
    // returns once it has run, so that it comes between two pieces of the
    // work.
    void runBetweenPieces(const std::function<void()>& event);
    // Run while each message box is up.
    std::function<void()> whileMessageShows;
    // Run while each question is open, before it is answered.
    std::function<void()> whileAsked;

    // Runs the posted tasks, as a box's own event loop does, until `done`
    // holds; another thread that makes it hold tells so with wake().
    void runPostedUntil(const std::function<bool()>& done);
    void wake();

private:
    struct Queue;
    MainForm* form_ = nullptr;
    std::unique_ptr<Queue> queue_;
};

} // namespace dromlet::form::test
