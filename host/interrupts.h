#pragma once

// What happens when the user or the system interrupts the process (Ctrl-C, a
// request to terminate, the console closing): the named temporary files are
// removed, and work that can unwind is told to. The build picks the backend:
// interrupts_posix.cpp or interrupts_win32.cpp.

namespace dromlet::host {

// Named temporary files (Windows, and file systems without unnamed files) are
// removed when the process is interrupted. Installs, for each of Ctrl-C,
// SIGTERM, SIGHUP and SIGQUIT whose handling is still the default, a handler
// that removes them and then ends the process as the default would; on
// Windows a console control handler does the same for Ctrl-C, Ctrl-Break and
// the console's close, logoff and shutdown events. Called once at start-up.
//
// A front end that handles one of these itself (a stop flag the engine
// unwinds on, which drops the temporary files on its way out) installs its
// own handler after this call: it replaces this one for that signal (on
// Windows, it runs first, and returning TRUE keeps this one from running).
// Where that handler ends the process at once, it calls
// removeTemporaryFiles() first.
void installInterruptCleanup();

// A write past the largest file the process may write (ulimit -f) fails,
// naming the file, instead of ending the process: SIGXFSZ is ignored, so the
// write returns EFBIG. Nothing to do on Windows, which has no such signal.
// Called once at start-up.
void failWritesPastFileSizeLimit();

// Removes every named temporary file that a live replacement holds. Safe in a
// signal handler. The replacements themselves fail on commit afterwards.
void removeTemporaryFiles() noexcept;

// What the user asked for by a signal or a console event.
enum class Interrupt {
    None,
    Stop,       // Ctrl-C (SIGINT; on Windows also Ctrl-Break)
    Terminate,  // SIGTERM; on Windows the console closing, logoff, shutdown
};

// While it lives, Ctrl-C and requests to terminate do not end the process:
// the first one is only noted, for the work to see through interruption()
// between its steps and unwind, dropping what it had not committed. The
// handler does nothing else (it only stores the request, which is safe in a
// signal handler). A second request while the first is pending is handed to
// whatever handled it before this was made (by default the process ends), so
// a program stuck in a blocking call can still be ended. On Windows the
// console's close, logoff and shutdown events hold the process until this is
// destroyed (or the system's time for them runs out), so the work can unwind.
// One at a time per process.
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
};

// The first request noted since the InterruptCatcher was made.
Interrupt interruption();

} // namespace dromlet::host
