#pragma once

#include <cstdio>
#include <string_view>

namespace dromlet::cli {

// A write to standard output or standard error that failed: a full disk, a
// device error, or a reader that went away.
struct OutputFailed {
    std::FILE* stream;
    int error;  // errno of the failed write; 0 when the C library kept none

    // The reader closed its end of the pipe (`fir list big.fir | head -1`):
    // not a failure worth a word.
    bool closedPipe() const;
    // "standard output" or "standard error".
    const char* streamName() const;
};

// Writes `text` to `stream`, standard output or standard error, flushing it
// when asked. Throws OutputFailed when a write fails, so that no output is
// lost without a word, from wherever it happens (inside the engine's
// callbacks as well: the engine unwinds as from an input/output error).
void put(std::FILE* stream, std::string_view text, bool flush = false);

// Flushes `stream`, with the same failures as put.
void flush(std::FILE* stream);

} // namespace dromlet::cli
