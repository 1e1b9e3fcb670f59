#include "qt/hotkey.h"

#include <utility>

namespace dromlet::qt {

namespace {
std::function<std::unique_ptr<GlobalHotkey>()>& nextHotkey()
{
    static std::function<std::unique_ptr<GlobalHotkey>()> factory;
    return factory;
}
} // namespace

std::unique_ptr<GlobalHotkey> makeGlobalHotkey()
{
    if (auto factory = std::exchange(nextHotkey(), nullptr))
        return factory();
    return detail::makePlatformHotkey();
}

void setNextGlobalHotkey(std::function<std::unique_ptr<GlobalHotkey>()> factory)
{
    nextHotkey() = std::move(factory);
}

} // namespace dromlet::qt
