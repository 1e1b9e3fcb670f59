#include "host/test_hooks.h"

#include <utility>

namespace dromlet::host {
namespace {
std::function<void()> copyPieceHook;
}

void setCopyPieceHook(std::function<void()> hook)
{
    copyPieceHook = std::move(hook);
}

void detail::runCopyPieceHook()
{
    if (copyPieceHook) copyPieceHook();
}

} // namespace dromlet::host
