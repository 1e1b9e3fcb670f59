#pragma once

// The console a command-line program writes to. The build picks the backend:
// console_posix.cpp or console_win32.cpp. What a signal or a console event
// does to the program is in interrupts.h.

#include <cstdio>
#include <span>
#include <string_view>

namespace dromlet::host {

// What a piece of text for the console is written in.
// Both are UTF-8 (a stored name is read through host/name_codec.h first).
enum class TextEncoding {
    Utf8,   // the program's own words
    Local,  // a name from the file system, a container or the command line:
            // escaped on the way (escapeName)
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
// writes `pieces` there as characters, through the console's wide-character
// call: they read right whatever the console's code page. A name's
// characters that are controls or direction marks are escaped on the way
// (escapeName). Anything
// else (a file, a pipe, and every terminal elsewhere than on Windows, which
// takes the bytes as they are) is NotConsole, and nothing is written: the
// bytes stay exactly as they are.
ConsoleWrite writeToConsole(std::FILE* stream, std::span<const TextPiece> pieces);

// Whether standard error goes to a terminal rather than a file or a pipe.
bool stderrIsTerminal();

// Whether standard output goes to a terminal rather than a file or a pipe.
bool stdoutIsTerminal();

// Whether a write to `stream` that failed with errno `error` failed because
// the reader of its pipe has gone (`fir list big.fir | head -1`): EPIPE; on
// Windows also a pipe's write refused with ERROR_NO_DATA, ERROR_BROKEN_PIPE
// or ERROR_PIPE_NOT_CONNECTED, which the C library gives as EINVAL. Called right after
// the failed write, while the system's last error is still the write's.
bool readerGone(std::FILE* stream, int error);

#ifdef _WIN32
// The rule readerGone applies to a failed write on Windows: `error` the C
// library's errno, `systemError` the system's last error, `pipe` whether
// the stream is a pipe.
bool closedPipeWrite(int error, unsigned long systemError, bool pipe);
#endif

// A write to a pipe whose reader has gone fails with EPIPE instead of ending
// the process (SIGPIPE is ignored), so the program can end tidily and
// quietly. Nothing to do on Windows, which has no such signal.
void failWritesToClosedPipes();

} // namespace dromlet::host
