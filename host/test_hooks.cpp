/*
 * Keeps process-wide settings that the setters replace and the detail functions consult; while
 * unset, they change nothing. No lock guards them, so a setter must not run while another thread
 * may be consulting its setting.
 */
#include "host/test_hooks.h"

#include <utility>

namespace dromlet::host {
namespace {
std::function<void()> copyPieceHook;
std::function<void(const std::string&)> readHook;
std::string driveRootListed;
std::function<bool(const std::string&)> flushFailure;
}

// An empty function turns the hook off again.
void setCopyPieceHook(std::function<void()> hook)
{
    copyPieceHook = std::move(hook);
}

void setReadHook(std::function<void(const std::string& path)> hook)
{
    readHook = std::move(hook);
}

void setListedAsDriveRoot(std::string folder)
{
    driveRootListed = std::move(folder);
}

void detail::runCopyPieceHook()
{
    if (copyPieceHook) copyPieceHook();
}

void detail::runReadHook(const std::string& path)
{
    if (readHook) readHook(path);
}

void setFlushFailure(std::function<bool(const std::string& path)> fails)
{
    flushFailure = std::move(fails);
}

bool detail::flushFails(const std::string& path)
{
    return flushFailure && flushFailure(path);
}

bool detail::listedAsDriveRoot(const std::string& folder)
{
    // Empty means no folder is set, so even an empty `folder` does not match.
    return !driveRootListed.empty() && folder == driveRootListed;
}

} // namespace dromlet::host
