#pragma once

// Lets a window's pending events through while work runs, but only every
// few milliseconds: often enough that the window answers at once, rarely
// enough that a scan of many small files does not pay for it per file.

#include "form/front_end.h"

#include <chrono>
#include <functional>
#include <utility>

namespace dromlet::form {

class EventPump {
public:
    static constexpr auto kPeriod = std::chrono::milliseconds(10);

    // `beforeEvents`, when given, runs right before each time the events are
    // let through: what the window is to show then, and not sooner.
    explicit EventPump(FrontEnd& window, std::function<void()> beforeEvents = {})
        : window_(window), beforeEvents_(std::move(beforeEvents))
    {
    }

    // Call as often as convenient: after each entry or piece of work.
    void operator()()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < kPeriod) return;
        last_ = now;
        if (beforeEvents_) beforeEvents_();
        window_.pumpEvents();
    }

private:
    FrontEnd& window_;
    std::function<void()> beforeEvents_;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace dromlet::form
