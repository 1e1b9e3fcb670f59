/*
 * Hands tasks from the work's thread to the test's thread through one mutex-guarded queue, and
 * plays the user's part with answers the test has set. post() blocks its caller until settle() or
 * runPostedUntil() has taken the task; both run it with the mutex released, so a task can open a
 * question whose callback runs a nested loop on the same queue.
 */
#include "tests/form/fake_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace dromlet::form::test {

struct FakeWindow::Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    // Tasks leave in posting order, so two counts match each poster with its task: the third post
    // waits until started reaches 3.
    std::uint64_t posted = 0;
    std::uint64_t started = 0;
    std::function<void()> duringEvents;  // set from the work's thread
};

// Long enough for any test's work; a test that never settles fails instead
// of hanging.
FakeWindow::FakeWindow() : queue_(std::make_unique<Queue>()) {}
// Defaulted here because unique_ptr needs the complete Queue to delete it.
FakeWindow::~FakeWindow() = default;
FakeWindow::FakeWindow(FakeWindow&&) noexcept = default;
FakeWindow& FakeWindow::operator=(FakeWindow&&) noexcept = default;

constexpr auto kPatience = std::chrono::seconds(30);

std::string FakeWindow::text(form1::Id control) const
{
    const auto found = texts.find(control);
    return found == texts.end() ? std::string() : found->second;
}

bool FakeWindow::checked(form1::Id control) const
{
    const auto found = states.find(control);
    return found != states.end() && found->second;
}

void FakeWindow::setChecked(form1::Id control, bool checked)
{
    // Setting the value already held fires no handler.
    if (this->checked(control) == checked) return;
    states[control] = checked;
    if (!form_) return;
    if ((control == form1::rb1 || control == form1::rb2) && checked) {
        // Written straight to the map, so that a switch fires one click, not two.
        states[control == form1::rb1 ? form1::rb2 : form1::rb1] = false;
        form_->rb1Click();
    }
    if (control == form1::cb1) form_->cb1Click();
}

void FakeWindow::setEnabled(form1::Id control, bool enabled)
{
    if (enabled)
        disabled.erase(control);
    else
        disabled.insert(control);
}

bool FakeWindow::askYesNo(const std::string& text)
{
    questions.push_back(text);
    // Runs before answerYes is read, so the callback can still change the answer.
    if (whileAsked) whileAsked();
    return answerYes;
}

std::optional<std::string> FakeWindow::askOpenFile(const std::string& initial)
{
    dialogCalls.push_back("open " + initial);
    // Each answer serves once; the next dialog without one counts as cancelled.
    return std::exchange(nextOpenFile, std::nullopt);
}

std::optional<std::string> FakeWindow::chooseFolder(const std::string& folder)
{
    dialogCalls.push_back("choose " + folder);
    return std::exchange(nextFolder, std::nullopt);
}

void FakeWindow::post(std::function<void()> task)
{
    std::unique_lock lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
    const std::uint64_t mine = ++queue_->posted;
    queue_->changed.notify_all();
    // Until the test has got to the task.
    queue_->changed.wait_for(lock, kPatience, [&] { return queue_->started >= mine; });
}

void FakeWindow::duringNextEvents(std::function<void()> events)
{
    const std::lock_guard lock(queue_->mutex);
    queue_->duringEvents = std::move(events);
}

void FakeWindow::runBetweenPieces(const std::function<void()>& event)
{
    std::promise<void> done;
    // post() returns when the task starts, so the promise is what waits for its end. On the thread
    // that runs settle() this would wait forever.
    post([&] {
        event();
        done.set_value();
    });
    done.get_future().wait();
}

void FakeWindow::settle()
{
    for (;;) {
        std::function<void()> task;
        std::function<void()> events;
        {
            std::unique_lock lock(queue_->mutex);
            if (!queue_->changed.wait_for(lock, kPatience,
                                          [&] { return !queue_->tasks.empty() || (form_ && form_->idle()); })) {
                ADD_FAILURE() << "the work posted nothing more and did not end";
                return;
            }
            if (queue_->tasks.empty()) return;
            task = std::move(queue_->tasks.front());
            queue_->tasks.pop_front();
            // The event set from the work's thread goes first; one in the public member then waits
            // for the next task.
            events = std::exchange(queue_->duringEvents, nullptr);
        }
        if (!events) events = std::exchange(duringEvents, nullptr);
        // Runs before the task counts as started, while its poster is still blocked.
        if (events) events();
        {
            const std::lock_guard lock(queue_->mutex);
            ++queue_->started;
            queue_->changed.notify_all();
        }
        task();
    }
}

void FakeWindow::runPostedUntil(const std::function<bool()>& done)
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(queue_->mutex);
            // done() is called with the mutex held, so it must not call post() or wake().
            if (!queue_->changed.wait_for(lock, kPatience, [&] { return !queue_->tasks.empty() || done(); })) {
                ADD_FAILURE() << "the work posted nothing more and did not get there";
                return;
            }
            // Checked before taking a task: what is still queued stays for the outer loop.
            if (done()) return;
            task = std::move(queue_->tasks.front());
            queue_->tasks.pop_front();
            ++queue_->started;
            queue_->changed.notify_all();
        }
        task();
    }
}

void FakeWindow::wake()
{
    // Without the lock, the notice could fall between a waiter's check and its sleep and be lost.
    const std::lock_guard lock(queue_->mutex);
    queue_->changed.notify_all();
}

bool FakeWindow::claimHotkey()
{
    hotkeyCalls.push_back(refuseHotkey ? "claim refused" : "claim");
    return !refuseHotkey;
}

} // namespace dromlet::form::test
