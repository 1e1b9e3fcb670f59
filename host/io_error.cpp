/*
 * Turns error codes into the text shown to the user, carries them in exceptions, and keeps each
 * thread's last short-write cause.
 */
#include "host/io_error.h"

#include "text/text.h"

namespace dromlet::host {

std::string ioErrorText(int code, bool systemNumber)
{
    // The system's own numbers skip the table: 19 then reads "I/O error 19", not "Read-only file
    // system".
    if (!systemNumber) {
        switch (code) {
        case kErrFileNotFound: return text::tr("File not found");
        case kErrPathNotFound: return text::tr("Invalid filename");
        case kErrTooManyOpenFiles: return text::tr("Too many open files");
        case kErrAccessDenied: return text::tr("File access denied");
        case kErrFileTooLarge: return text::tr("File too large");
        case kErrNotAFolder: return text::tr("A file stands in the way of a folder");
        case kErrWriteProtect: return text::tr("Read-only file system");
        case kErrDiskFull: return text::tr("No space left on the device");
        default: break;
        }
    }
    return text::trFormat("I/O error %1", {std::to_string(code)});
}

namespace {
thread_local int lastShortWrite = 0;
} // namespace

int shortWriteCause()
{
    return lastShortWrite;
}

void noteShortWrite(int cause)
{
    lastShortWrite = cause;
}

IoError::IoError(int code, bool systemNumber)
    : std::runtime_error(ioErrorText(code, systemNumber)), code_(code), systemNumber_(systemNumber)
{
}

IoError IoError::concerning(std::string path) const
{
    // Works on a copy, so this error keeps its own path; what() gives the same text in both,
    // without the path.
    IoError named = *this;
    named.path_ = std::move(path);
    return named;
}

IoError unlistedError(int code)
{
    return IoError(code, true);
}

std::string withFullStop(std::string text)
{
    // Compared as unsigned: a last byte of 0x80 or above, as in a non-ASCII UTF-8 letter, would be
    // negative as a signed char and get no stop.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

} // namespace dromlet::host
