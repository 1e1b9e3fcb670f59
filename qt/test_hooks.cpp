/*
 * Sets the hooks back to null, the dialog ones through their own reset.
 */
#include "qt/test_hooks.h"

#include "form/test_hooks.h"
#include "qt/boxes.h"
#include "qt/hotkey.h"

namespace dromlet::qt {

// A new hook left out here could answer a later test's call.
void resetTestHooks()
{
    setNextMessageHook(nullptr);
    setNextErrorHook(nullptr);
    setNextQuestionHook(nullptr);
    setNextReplaceHook(nullptr);
    form::setNextLaunchHook(nullptr);
    resetDialogHooks();
    setNextGlobalHotkey(nullptr);
}

} // namespace dromlet::qt
