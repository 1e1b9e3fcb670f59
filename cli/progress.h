#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace dromlet::cli {

// The progress line's text: the share done, the bytes done of the total, the
// average rate over `elapsed`, and the time left at that rate, e.g.
// "42%  630.0 MiB of 1.5 GiB  210.0 MiB/s  0:05 left". Before there is a rate
// the last two read "--".
std::string progressText(std::uint64_t done, std::uint64_t total, std::chrono::duration<double> elapsed);

// A progress line on standard error, shown only on a terminal and only once
// the work has taken a while, so short runs and pipes see nothing of it.
class Progress {
public:
    explicit Progress(bool enabled);
    ~Progress();

    // What the bytes count up to; the rate is measured from here.
    void total(std::uint64_t bytes);
    void bytes(std::uint64_t done);
    // Clears the line, so that other output starts at the left edge.
    void clear();

private:
    void draw();

    bool enabled_;
    bool shown_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace dromlet::cli
