/*
 * Gathers output as runs of bytes tagged with an encoding, writes them to a stdio stream and turns
 * a failed write into an OutputFailed exception. put offers the tagged pieces to the console first
 * and falls back to the joined bytes when the stream is no console. Both put and flush zero errno
 * before they write, because failIfBroken reads it afterwards.
 */
#include "cli/output.h"

#include "text/text.h"

#include <cerrno>

namespace dromlet::cli {
namespace {

// A buffered write may have failed earlier without its caller knowing: the
// stream's error flag keeps that.
void failIfBroken(std::FILE* stream, bool failed)
{
    if (failed || std::ferror(stream)) {
        // Copied before host::readerGone runs, as a later call may change errno.
        const int error = errno;
        throw OutputFailed{stream, error, host::readerGone(stream, error)};
    }
}

} // namespace

bool OutputFailed::closedPipe() const
{
    return readerGone;
}

const char* OutputFailed::streamName() const
{
    return stream == stderr ? text::tr("standard error") : text::tr("standard output");
}

Text Text::name(std::string_view bytes)
{
    Text text;
    text.append(bytes, host::TextEncoding::Local);
    return text;
}

void Text::append(std::string_view bytes, host::TextEncoding encoding)
{
    // Empty input adds no part, and input in the last part's encoding extends that part, so
    // neighbouring parts differ in encoding.
    if (bytes.empty()) return;
    if (!parts_.empty() && parts_.back().encoding == encoding)
        parts_.back().bytes.append(bytes);
    else
        parts_.push_back({std::string(bytes), encoding});
}

Text& Text::operator+=(const Text& more)
{
    for (const Part& part : more.parts_) append(part.bytes, part.encoding);
    return *this;
}

std::string Text::bytes() const
{
    std::string all;
    for (const Part& part : parts_) all += part.bytes;
    return all;
}

std::vector<host::TextPiece> Text::pieces() const
{
    std::vector<host::TextPiece> pieces;
    pieces.reserve(parts_.size());
    for (const Part& part : parts_) pieces.push_back({part.bytes, part.encoding});
    return pieces;
}

Text engineMessage(std::string_view text)
{
    // Only the first ": " splits, so "as: a: b" gives the words "as: " and the name "a: b".
    const std::size_t colon = text.find(": ");
    if (colon == std::string_view::npos) return Text(text);
    return Text(text.substr(0, colon + 2)) + name(text.substr(colon + 2));
}

void put(std::FILE* stream, const Text& text, bool flushNow)
{
    errno = 0;
    switch (host::writeToConsole(stream, text.pieces())) {
    case host::ConsoleWrite::Written: return;
    case host::ConsoleWrite::Failed: failIfBroken(stream, true); return;
    case host::ConsoleWrite::NotConsole: break;
    }
    const std::string bytes = text.bytes();
    // A short fwrite skips the flush, so errno still belongs to the write that failed.
    const bool failed = std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
                        (flushNow && std::fflush(stream) != 0);
    failIfBroken(stream, failed);
}

void flush(std::FILE* stream)
{
    errno = 0;
    failIfBroken(stream, std::fflush(stream) != 0);
}

} // namespace dromlet::cli
