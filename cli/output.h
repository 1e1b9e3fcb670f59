#pragma once

#include "host/console.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dromlet::cli {

// A write to standard output or standard error that failed: a full disk, a
// device error, or a reader that went away.
struct OutputFailed {
    std::FILE* stream;
    int error;  // errno of the failed write; 0 when the C library kept none
    bool readerGone = false;  // host::readerGone, told right after the write

    // The reader closed its end of the pipe (`fir list big.fir | head -1`):
    // not a failure worth a word.
    bool closedPipe() const;
    // "standard output" or "standard error".
    const char* streamName() const;
};

// Output text that knows which of its parts are names. The program's own
// words are UTF-8 (in the source as well); names from the file system, a
// container (read through host/name_codec.h) or the command line are UTF-8
// too, on every host, and are escaped on a console. A Windows console is
// handed the text as characters; a file, a pipe or a POSIX terminal gets
// the bytes as they are: UTF-8 throughout.
class Text {
public:
    Text() = default;
    // The program's own words.
    Text(std::string_view words) { append(words, host::TextEncoding::Utf8); }
    Text(const std::string& words) : Text(std::string_view(words)) {}
    Text(const char* words) : Text(std::string_view(words)) {}

    // A name.
    static Text name(std::string_view bytes);

    Text& operator+=(const Text& more);
    friend Text operator+(Text text, const Text& more) { return text += more; }

    // Adds `bytes` in place: the program's own words (Utf8) or a name
    // (Local).
    void append(std::string_view bytes, host::TextEncoding encoding);

    // The bytes as they are written to a file or a pipe.
    std::string bytes() const;
    std::vector<host::TextPiece> pieces() const;

private:
    struct Part {
        std::string bytes;
        host::TextEncoding encoding;
    };
    std::vector<Part> parts_;
};

// A name, in the system's 8-bit encoding.
inline Text name(std::string_view bytes)
{
    return Text::name(bytes);
}

// One of the engine's messages: its own words, followed after the first ": "
// by the name it concerns, when it concerns one ("Two files would be stored
// as: NAME"). The fixed messages hold no ": ".
Text engineMessage(std::string_view text);

// Writes `text` to `stream`, standard output or standard error, flushing it
// when asked. Throws OutputFailed when a write fails, so that no output is
// lost without a word. Inside the engine's callbacks it is caught and held
// (Reporter::output in main.cpp): the work stops through its stop flag, and
// the failure is thrown on once the engine has returned.
void put(std::FILE* stream, const Text& text, bool flush = false);

// Flushes `stream`, with the same failures as put.
void flush(std::FILE* stream);

} // namespace dromlet::cli
