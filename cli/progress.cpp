#include "cli/progress.h"

#include "cli/output.h"
#include "cli/text_format.h"
#include "text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dromlet::cli {
namespace {

constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRedrawPeriod = std::chrono::milliseconds(200);

// "m:ss", or "h:mm:ss" from an hour on.
std::string durationText(std::uint64_t seconds)
{
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                      static_cast<unsigned>(seconds % 60));
    return text;
}

} // namespace

std::string progressText(std::uint64_t done, std::uint64_t total, std::chrono::duration<double> elapsed)
{
    // A member may grow while it is packed; the line never goes past the end.
    done = std::min(done, total);
    // 100 % only at the very end, however large the total.
    const unsigned percent =
        total == 0 || done == total
            ? 100u
            : std::min(99u, static_cast<unsigned>(static_cast<long double>(done) * 100 / total));
    std::string line = std::to_string(percent) + "%  " + text::trFormat("%1 of %2", {sizeText(done), sizeText(total)}) + "  ";
    const double seconds = elapsed.count();
    // No rate and no time left to tell yet.
    if (done == 0 || seconds <= 0)
        return line + text::trFormat("%1/s", {"--"}) + "  " + text::trFormat("%1 left", {"--"});
    const double rate = static_cast<double>(done) / seconds;
    const auto left = static_cast<std::uint64_t>(std::ceil(static_cast<double>(total - done) / rate));
    return line + text::trFormat("%1/s", {sizeText(static_cast<std::uint64_t>(rate))}) + "  " +
           text::trFormat("%1 left", {durationText(left)});
}

Progress::Progress(bool enabled) : enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress()
{
    try {
        clear();
    } catch (const OutputFailed&) {
        // Leaving anyway; the failure that matters was reported.
    }
}

void Progress::total(std::uint64_t bytes)
{
    total_ = bytes;
    start_ = std::chrono::steady_clock::now();
}

void Progress::bytes(std::uint64_t done)
{
    done_ = done;
    draw();
}

void Progress::clear()
{
    if (!shown_) return;
    shown_ = false;
    put(stderr, "\r\033[K", true);
}

void Progress::draw()
{
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kQuietPeriod || (shown_ && now - lastDraw_ < kRedrawPeriod)) return;
    lastDraw_ = now;
    shown_ = true;
    put(stderr, "\r\033[K" + progressText(done_, total_, now - start_), true);
}

} // namespace dromlet::cli
