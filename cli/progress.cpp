#include "cli/progress.h"

namespace dromlet::cli {
namespace {

constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRedrawPeriod = std::chrono::milliseconds(200);

} // namespace

Progress::Progress(bool enabled) : enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress()
{
    clear();
}

void Progress::member(const std::string&)
{
    ++members_;
    draw(false);
}

void Progress::bytes(std::uint64_t done)
{
    bytes_ = done;
    draw(false);
}

void Progress::clear()
{
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

void Progress::draw(bool force)
{
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && (now - start_ < kQuietPeriod || (shown_ && now - lastDraw_ < kRedrawPeriod))) return;
    lastDraw_ = now;
    std::fprintf(stderr, "\r\033[K%llu files, %.1f MiB", static_cast<unsigned long long>(members_),
                 static_cast<double>(bytes_) / (1024.0 * 1024.0));
    std::fflush(stderr);
    shown_ = true;
}

} // namespace dromlet::cli
