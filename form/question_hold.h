#pragma once

// The hold the stop question puts on a piece of work. The window's thread
// wants the question; the work's thread takes the hold at a point where
// nothing it shows is under way (between pieces of its work, or right before
// a step that shows), has the question asked, and goes on with what nobody
// sees; before the next step that shows it waits until the answer releases
// the hold. So the question never opens while a file is taking its name, and
// while it is open nothing becomes visible.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace dromlet::form {

class QuestionHold {
public:
    // The window's thread: a question is wanted. False when one is wanted
    // already, or open.
    bool want()
    {
        const std::lock_guard lock(mutex_);
        if (wanted_ || held_) return false;
        wanted_ = true;
        return true;
    }

    // The work's thread, where nothing it shows is under way: true once for
    // each question wanted, which is then to be asked; the hold is taken.
    bool take()
    {
        // Asked between every two pieces of the work: nothing is locked
        // while no question is wanted.
        if (!wanted_.load(std::memory_order_acquire)) return false;
        const std::lock_guard lock(mutex_);
        if (!wanted_) return false;
        wanted_ = false;
        held_ = true;
        return true;
    }

    // Whether the hold is taken: the question is being asked.
    bool held()
    {
        const std::lock_guard lock(mutex_);
        return held_;
    }

    // The work's thread, before a step that shows: waits while the hold is
    // taken.
    void waitWhileHeld()
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
    }

    // The window's thread: the question was answered, or the work ended or
    // is to end: whatever was wanted or held is let go.
    void release()
    {
        {
            const std::lock_guard lock(mutex_);
            wanted_ = false;
            held_ = false;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    // Set and cleared with the mutex held.
    std::atomic<bool> wanted_ = false;
    bool held_ = false;
};

} // namespace dromlet::form
