#include "host/temporary_registry.h"

#include <atomic>
#include <cstring>

namespace dromlet::host::detail {
namespace {

// More than one pack or unpack ever holds at once, the files an unpack's
// worker threads have written ahead of their turn included (a few dozen).
constexpr int kSlots = 256;
constexpr std::size_t kNameSize = 1024;

enum SlotState : int { kFree, kFilling, kLive, kRemoving };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[kNameSize] = {};
};

Slot slots[kSlots];

} // namespace

TemporaryRegistration::TemporaryRegistration(int folder, std::string_view name)
{
    if (name.size() >= kNameSize) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        slots[i].folder = folder;
        std::memcpy(slots[i].name, name.data(), name.size());
        slots[i].name[name.size()] = '\0';
        slots[i].state.store(kLive);
        slot_ = i;
        return;
    }
}

void TemporaryRegistration::release() noexcept
{
    if (slot_ < 0) return;
    // A removal under way finishes before the slot is given out again.
    int expected = kLive;
    while (!slots[slot_].state.compare_exchange_weak(expected, kFree)) {
        if (expected == kFree) break;
        expected = kLive;
    }
    slot_ = -1;
}

void removeRegistered(void (*remove)(int folder, const char* name)) noexcept
{
    for (Slot& slot : slots) {
        int expected = kLive;
        if (!slot.state.compare_exchange_strong(expected, kRemoving)) continue;
        remove(slot.folder, slot.name);
        slot.state.store(kFree);
    }
}

} // namespace dromlet::host::detail
