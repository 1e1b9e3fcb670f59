#pragma once

// What the files of the Win32 backend share: the open file, the one place a
// Windows error becomes an IoError, and the wide forms of the program's
// 8-bit paths. Private to host/: the engine sees only file_system.h.
//
// Names are UTF-8, as on every host; every file is reached through the
// wide ("W") calls with the name converted exactly (see
// wide_names_win32.h). A name that cannot be converted exactly names no
// file: it is an invalid file name.

#include "host/file_system.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <windows.h>

namespace dromlet::host::win32 {

// Throws the IoError of the Windows error `code`, naming `path`.
[[noreturn]] void fail(DWORD code, const std::string& path);

// fail() with the calling thread's last error.
[[noreturn]] void failLast(const std::string& path);

// `path` for the wide calls; a path that names no file exactly fails as an
// invalid file name.
std::wstring wide(const std::string& path);

// For the calls that report a failure rather than throw: a path that names
// no file exactly is given to the system as one that does not exist.
std::wstring wideOrNone(const std::string& path);

// The key of the folder (or file) at `path`, a link or junction there
// followed: its volume's serial number and its index there. Gives 0 and the
// key, or the Windows error code.
DWORD folderKeyOf(const std::wstring& path, FolderKey& key);

// CreateFileW of `path`, shared for reading and writing; throws on failure.
HANDLE openHandle(const std::string& path, DWORD access, DWORD disposition);

class Win32File final : public File {
public:
    // `path` is what errors name: the file's own, or the target of a
    // replacement.
    Win32File(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    // A file opened to be read, with the version it had right then.
    Win32File(HANDLE handle, std::string path, const FileVersion& opened)
        : handle_(handle), path_(std::move(path)), opened_(opened)
    {
    }
    ~Win32File() override;

    std::size_t read(void* buffer, std::size_t count) override;
    std::size_t write(const void* buffer, std::size_t count) override;
    std::uint64_t size() override;
    void seek(std::uint64_t offset) override;
    void close() override;
    FileVersion openedVersion() override { return opened_; }
    FileVersion version() override;

    // The open handle; INVALID_HANDLE_VALUE once closed.
    HANDLE handle() const { return handle_; }
    const std::string& path() const { return path_; }

    // Whether bytes were written since the file was opened or last flushed.
    bool unflushed() const { return unflushed_; }
    // FlushFileBuffers(); throws as a failed write, naming the file.
    void flush();

private:
    HANDLE handle_;
    std::string path_;
    bool unflushed_ = true;
    FileVersion opened_;
};

// The version of the open file `handle`, or the Windows error code (0 when
// known).
DWORD versionOf(HANDLE handle, FileVersion& version);

} // namespace dromlet::host::win32
