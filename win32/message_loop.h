#pragma once

// The program's message loops: the main one and the folder chooser's modal
// one. Both give
// the windows the keyboard handling of a dialog (Tab, arrows, Enter, Esc),
// and a message for the main window, the hotkey's included, is handled in
// every one.

namespace dromlet::win32 {

// Runs until the program is asked to quit; gives the exit code.
int runMessageLoop();

// Runs until `done` becomes true or the program is asked to quit (the
// request is passed on to the loop outside).
void runModalLoop(const bool& done);

} // namespace dromlet::win32
