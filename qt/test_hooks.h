#pragma once

// The windows' test hooks (the message, error and question boxes, the file dialog, the
// FD tool launch, the hotkey) each answer one call; a test that left one
// unused drops them all with this, so the next test starts clean.

namespace dromlet::qt {

void resetTestHooks();

} // namespace dromlet::qt
