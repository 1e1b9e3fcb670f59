#pragma once

// The tasks other threads post to a window, in order: a front end adds each
// with push(), asks its toolkit for one call on the window's thread, and on
// that call runs the oldest with runOldest().

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace dromlet::form {

class PostedTasks {
public:
    void push(std::function<void()> task)
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }

    // Runs the oldest task, if any. A box the task shows runs the later ones
    // from its own event loop, still in order.
    void runOldest()
    {
        std::function<void()> task;
        {
            const std::lock_guard lock(mutex_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace dromlet::form
