/*
 * Keeps two replaceable callbacks, one run before each piece is copied, one able to make a flush
 * fail.
 */
#include "host/test_hooks.h"

#include <utility>

namespace dromlet::host {
namespace {
std::function<void()> copyPieceHook;
std::function<bool(const std::string&)> flushFailure;
}

void setCopyPieceHook(std::function<void()> hook)
{
    copyPieceHook = std::move(hook);
}

void detail::runCopyPieceHook()
{
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (copyPieceHook) copyPieceHook();
}

void setFlushFailure(std::function<bool(const std::string& path)> fails)
{
    flushFailure = std::move(fails);
}

bool detail::flushFails(const std::string& path)
{
    // Unset, it fails no flush.
    return flushFailure && flushFailure(path);
}

} // namespace dromlet::host
