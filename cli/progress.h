#pragma once

#include "host/console.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace dromlet::cli {

// A progress line on standard error, shown only on a terminal and only once
// the work has taken a while, so short runs and pipes see nothing of it.
class Progress {
public:
    explicit Progress(bool enabled);
    ~Progress();

    void member(const std::string& name);
    void bytes(std::uint64_t done);
    // Clears the line, so that other output starts at the left edge.
    void clear();

private:
    void draw(bool force);

    bool enabled_;
    bool shown_ = false;
    std::uint64_t members_ = 0;
    std::uint64_t bytes_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

// The progress line is for terminals only.
using host::stderrIsTerminal;

} // namespace dromlet::cli
