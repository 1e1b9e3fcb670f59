#pragma once

#include <stdexcept>
#include <string>

namespace dromlet::host {

// Compat: Windows error codes that the system's texts are chosen by. Both file
// backends report these numbers, so an error reads the same on every host.
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrPathNotFound = 3;
inline constexpr int kErrTooManyOpenFiles = 4;
inline constexpr int kErrAccessDenied = 5;
// ERROR_FILE_TOO_LARGE: a write past the largest file the system, or the
// limit set for the process, allows.
inline constexpr int kErrFileTooLarge = 223;
// ERROR_DIRECTORY: a step of a path that must be a folder is something else.
inline constexpr int kErrNotAFolder = 267;
// ERROR_WRITE_PROTECT: the medium takes no writes (a read-only file system).
inline constexpr int kErrWriteProtect = 19;
// ERROR_DISK_FULL: no space is left on the device (or in the user's quota).
inline constexpr int kErrDiskFull = 112;

// Why the last write of the calling thread that came back short (a file's
// write or a copy into it) stopped: kErrDiskFull for a full disk or quota,
// 0 where nothing was told. Kept per thread until the next write that comes
// back short.
int shortWriteCause();
// Notes that a write of the calling thread came back short for `cause`.
void noteShortWrite(int cause);

// The text shown for an input/output error code: "File not found",
// "Invalid filename", ... and "I/O error %d" for every code without a text
// of its own, and for the system's own numbers (`systemNumber`) whatever
// they are.
std::string ioErrorText(int code, bool systemNumber = false);

// An input/output failure of the platform. It leaves the host layer's
// caller: the engine turns it into a failed Result at its boundary, the
// window's own file handling shows it in the error box.
class IoError : public std::runtime_error {
public:
    explicit IoError(int code, bool systemNumber = false);
    int code() const noexcept { return code_; }
    // The code is the system's own number, without a Windows counterpart.
    bool systemNumber() const noexcept { return systemNumber_; }

    // The file or folder the failure concerns, as the system was given it;
    // empty when none is known. Front ends put it before the text.
    const std::string& path() const noexcept { return path_; }
    // This error, naming the file or folder it concerns.
    IoError concerning(std::string path) const;

private:
    int code_;
    bool systemNumber_;
    std::string path_;
};

// An error of the system whose number has no counterpart among the Windows
// codes above: it reads "I/O error %d" whatever the number, also where the
// number equals a code of the table.
IoError unlistedError(int code);

// Compat: the error box's full-stop rule: a "." is appended when the last byte comes
// after "." in byte order (a letter or digit does; ")", "!" and "." do not).
std::string withFullStop(std::string text);

} // namespace dromlet::host
