#include "cli/output.h"

#include <cerrno>

namespace dromlet::cli {
namespace {

// A buffered write may have failed earlier without its caller knowing: the
// stream's error flag keeps that.
void failIfBroken(std::FILE* stream, bool failed)
{
    if (failed || std::ferror(stream)) throw OutputFailed{stream, errno};
}

} // namespace

bool OutputFailed::closedPipe() const
{
    return error == EPIPE;
}

const char* OutputFailed::streamName() const
{
    return stream == stderr ? "standard error" : "standard output";
}

void put(std::FILE* stream, std::string_view text, bool flushNow)
{
    errno = 0;
    const bool failed = std::fwrite(text.data(), 1, text.size(), stream) != text.size() ||
                        (flushNow && std::fflush(stream) != 0);
    failIfBroken(stream, failed);
}

void flush(std::FILE* stream)
{
    errno = 0;
    failIfBroken(stream, std::fflush(stream) != 0);
}

} // namespace dromlet::cli
