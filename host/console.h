#pragma once

// The console a command-line program writes to. The build picks the backend:
// console_posix.cpp or console_win32.cpp.

#include <cstdio>
#include <span>
#include <string_view>

namespace dromlet::host {

// What a piece of text for the console is written in.
enum class TextEncoding {
    Utf8,   // the program's own words
    Local,  // a name from the file system, a container or the command line:
            // the system's 8-bit encoding (on Windows the ANSI code page)
};

struct TextPiece {
    std::string_view bytes;
    TextEncoding encoding = TextEncoding::Utf8;
};

enum class ConsoleWrite {
    NotConsole,  // nothing written: the caller writes the bytes themselves
    Written,
    Failed,
};

// When `stream` (standard output or standard error) is a Windows console,
// writes `pieces` there as characters, each converted from its own encoding,
// through the console's wide-character call: they read right whatever the
// console's code page. Anything else (a file, a pipe, and every terminal
// elsewhere than on Windows, which takes the bytes as they are) is
// NotConsole, and nothing is written: the bytes stay exactly as they are.
ConsoleWrite writeToConsole(std::FILE* stream, std::span<const TextPiece> pieces);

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
