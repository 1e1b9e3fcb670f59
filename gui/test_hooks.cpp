/*
 * Clears the pending hooks together, so a box or dialog answer left untaken by one test cannot
 * reach the next.
 */
#include "gui/test_hooks.h"

#include "form/test_hooks.h"
#include "gui/file_dialogs.h"
#include "gui/hotkey.h"
#include "gui/message_box.h"

namespace dromlet::gui {

void resetTestHooks()
{
    setNextMessageHook(nullptr);
    setNextErrorHook(nullptr);
    setNextQuestionHook(nullptr);
    form::setNextLaunchHook(nullptr);
    resetDialogHooks();
    setNextGlobalHotkey(nullptr);
}

} // namespace dromlet::gui
