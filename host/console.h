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

} // namespace dromlet::host
