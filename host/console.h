#pragma once

// The console a command-line program writes to. The build picks the backend:
// console_posix.cpp or console_win32.cpp.

namespace dromlet::host {

// While it lives, the console shows the program's UTF-8 output as UTF-8. A
// Windows console does so only in its UTF-8 code page; it is shared with the
// shell that started the program, so its own code page is given back at the
// end, after the output is flushed. Elsewhere the terminal takes the bytes as
// they are, and this does nothing.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    // Used by the Windows backend only; 0: nothing to give back.
    [[maybe_unused]] unsigned previousCodePage_ = 0;
};

// Whether standard error goes to a terminal rather than a file or a pipe.
bool stderrIsTerminal();

// Whether standard output goes to a terminal rather than a file or a pipe.
bool stdoutIsTerminal();

// A write to a pipe whose reader has gone fails with EPIPE instead of ending
// the process (SIGPIPE is ignored), so the program can end tidily and
// quietly. Nothing to do on Windows, which has no such signal.
void failWritesToClosedPipes();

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
