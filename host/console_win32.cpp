#include "host/console.h"

#include "host/name_display.h"
#include "host/wide_names_win32.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <io.h>
#include <windows.h>

namespace dromlet::host {
namespace {

// The console behind standard output or standard error; null when it goes
// to a file or a pipe. Looked at once: the handles do not change.
HANDLE consoleOf(std::FILE* stream)
{
    const auto look = [](DWORD which) -> HANDLE {
        const HANDLE handle = ::GetStdHandle(which);
        DWORD mode = 0;
        return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode) ? handle
                                                                                                        : nullptr;
    };
    static const HANDLE output = look(STD_OUTPUT_HANDLE);
    static const HANDLE error = look(STD_ERROR_HANDLE);
    return stream == stderr ? error : stream == stdout ? output : nullptr;
}

// A piece as characters; a name with its controls escaped.
std::wstring widened(const TextPiece& piece)
{
    if (piece.bytes.empty()) return {};
    const bool name = piece.encoding == TextEncoding::Local;
    return shownWide(name ? escapeName(piece.bytes) : std::string_view(piece.bytes));
}

// Kept well below what one console call takes.
constexpr std::size_t kMaxPiece = 8192;

} // namespace

ConsoleWrite writeToConsole(std::FILE* stream, std::span<const TextPiece> pieces)
{
    const HANDLE console = consoleOf(stream);
    if (console == nullptr) return ConsoleWrite::NotConsole;
    std::wstring text;
    for (const TextPiece& piece : pieces) text += widened(piece);
    // Whatever the stream holds still goes first.
    if (std::fflush(stream) != 0) return ConsoleWrite::Failed;
    for (std::size_t done = 0; done < text.size();) {
        auto piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, kMaxPiece));
        // A surrogate pair stays in one call.
        if (piece > 1 && text[done + piece - 1] >= 0xD800 && text[done + piece - 1] <= 0xDBFF) --piece;
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + done, piece, &written, nullptr) || written == 0)
            return ConsoleWrite::Failed;
        done += written;
    }
    return ConsoleWrite::Written;
}

bool stderrIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

bool stdoutIsTerminal()
{
    return _isatty(_fileno(stdout)) != 0;
}

bool closedPipeWrite(int error, unsigned long systemError, bool pipe)
{
    if (error == EPIPE) return true;
    // The reader closed its end (ERROR_NO_DATA, ERROR_BROKEN_PIPE), or it
    // was never connected again (ERROR_PIPE_NOT_CONNECTED, Wine's word for a
    // closed reader); the C library knows none of them and says EINVAL.
    return pipe && (error == EINVAL || systemError == ERROR_NO_DATA || systemError == ERROR_BROKEN_PIPE ||
                    systemError == ERROR_PIPE_NOT_CONNECTED);
}

bool readerGone(std::FILE* stream, int error)
{
    const DWORD systemError = ::GetLastError();
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    const bool pipe = handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_PIPE;
    return closedPipeWrite(error, systemError, pipe);
}

void failWritesToClosedPipes() {}

} // namespace dromlet::host
