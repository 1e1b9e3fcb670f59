// Open files on Windows, and the one place a Windows error becomes an
// IoError for every file of the backend.

#include "host/wide_names_win32.h"
#include "host/io_error.h"
#include "host/win32_file.h"
#include "host/test_hooks.h"

#include <algorithm>

namespace dromlet::host {
namespace win32 {
namespace {

bool diskFull(DWORD code)
{
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

// Largest piece handed to one ReadFile or WriteFile, whose counts are 32-bit.
constexpr std::size_t kMaxPiece = 1u << 30;

} // namespace

// Every failure keeps the number Windows gives it, so its text comes from the
// same table on every host. The table's texts past 5 are not the system's
// (its 100, 101 and 106 mean other things), so those numbers read as plain
// numbers.
void fail(DWORD code, const std::string& path)
{
    // A name Windows cannot take at all ("a?b", "x<y") reads as the invalid
    // file name it is.
    if (code == ERROR_INVALID_NAME) code = ERROR_PATH_NOT_FOUND;
    if (code > static_cast<DWORD>(kErrAccessDenied)) throw unlistedError(static_cast<int>(code)).concerning(path);
    throw IoError(static_cast<int>(code)).concerning(path);
}

void failLast(const std::string& path)
{
    fail(::GetLastError(), path);
}

std::wstring wide(const std::string& path)
{
    auto converted = widePath(path);
    if (!converted) fail(ERROR_PATH_NOT_FOUND, path);
    return std::move(*converted);
}

std::wstring wideOrNone(const std::string& path)
{
    auto converted = widePath(path);
    return converted ? std::move(*converted) : std::wstring(L"?");
}

DWORD folderKeyOf(const std::wstring& path, FolderKey& key)
{
    // No access asked for: the folder's information is read all the same,
    // also of a folder this user may not list.
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD code = ::GetFileInformationByHandle(handle, &info) ? 0 : ::GetLastError();
    ::CloseHandle(handle);
    if (code == 0)
        key = {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return code;
}

HANDLE openHandle(const std::string& path, DWORD access, DWORD disposition)
{
    const HANDLE handle = ::CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) failLast(path);
    return handle;
}

DWORD versionOf(HANDLE handle, FileVersion& version)
{
    FILE_BASIC_INFO basic{};
    LARGE_INTEGER size{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileSizeEx(handle, &size))
        return ::GetLastError();
    version = {static_cast<std::uint64_t>(size.QuadPart), basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
    return 0;
}

FileVersion Win32File::version()
{
    FileVersion now;
    if (const DWORD code = versionOf(handle_, now)) fail(code, path_);
    return now;
}

Win32File::~Win32File()
{
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
}

std::size_t Win32File::read(void* buffer, std::size_t count)
{
    detail::runReadHook(path_);
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const auto piece = static_cast<DWORD>(std::min(count - done, kMaxPiece));
        DWORD got = 0;
        if (!::ReadFile(handle_, out + done, piece, &got, nullptr)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_HANDLE_EOF) break;
            fail(code, path_);
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::size_t Win32File::write(const void* buffer, std::size_t count)
{
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const auto piece = static_cast<DWORD>(std::min(count - done, kMaxPiece));
        DWORD put = 0;
        if (!::WriteFile(handle_, in + done, piece, &put, nullptr)) {
            const DWORD code = ::GetLastError();
            if (diskFull(code)) {
                noteShortWrite(kErrDiskFull);
                done += put;
                break;
            }
            fail(code, path_);
        }
        if (put == 0) break;
        done += put;
    }
    if (done > 0) unflushed_ = true;
    return done;
}

void Win32File::flush()
{
    if (detail::flushFails(path_)) fail(ERROR_WRITE_FAULT, path_);
    if (!::FlushFileBuffers(handle_)) failLast(path_);
    unflushed_ = false;
}

std::uint64_t Win32File::size()
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) failLast(path_);
    return static_cast<std::uint64_t>(size.QuadPart);
}

void Win32File::seek(std::uint64_t offset)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN)) failLast(path_);
}

void Win32File::close()
{
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) failLast(path_);
}

} // namespace win32

namespace {

// Windows refuses to write a read-only file by itself, but Wine run as root
// does not: the attribute is checked here as well, so that it holds for
// every user, as on POSIX.
bool readOnly(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

} // namespace

using win32::Win32File;

namespace {

// A file opened to be read, with the version it has right after the open.
std::unique_ptr<File> openedForReading(HANDLE handle, const std::string& path)
{
    FileVersion opened;
    if (const DWORD code = win32::versionOf(handle, opened)) {
        ::CloseHandle(handle);
        win32::fail(code, path);
    }
    return std::make_unique<Win32File>(handle, path, opened);
}

} // namespace

// A folder cannot be opened this way (CreateFileW refuses it with "access
// denied" by itself); a device such as "CON" or a pipe can, and is refused
// here.
std::unique_ptr<File> openForReading(const std::string& path)
{
    const HANDLE handle = win32::openHandle(path, GENERIC_READ, OPEN_EXISTING);
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        win32::fail(ERROR_ACCESS_DENIED, path);
    }
    return openedForReading(handle, path);
}

std::unique_ptr<File> openForReadingUnlessLink(const std::string& path)
{
    // The reparse point itself is opened, so that a link can be told from
    // the file it would lead to.
    const HANDLE handle = ::CreateFileW(win32::wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) win32::failLast(path);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool known = ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag);
    if (!known || !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (::GetFileType(handle) != FILE_TYPE_DISK) {
            ::CloseHandle(handle);
            win32::fail(ERROR_ACCESS_DENIED, path);
        }
        return openedForReading(handle, path);
    }
    ::CloseHandle(handle);
    // A symbolic link or a junction names another file; other reparse
    // points (a file kept by a cloud service, a deduplicated one) are the
    // file itself, read as usual.
    if (IsReparseTagNameSurrogate(tag.ReparseTag)) return nullptr;
    return openForReading(path);
}

void allowOpenFiles(std::uint64_t) noexcept
{
    // No such limit to raise.
}

std::optional<std::uint64_t> filesLeftToOpen()
{
    // Handles are limited only by the system's memory.
    return std::nullopt;
}

std::optional<std::uint64_t> regularFileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(win32::wideOrNone(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::unique_ptr<File> createAlways(const std::string& path)
{
    // Checked before the open, which would already have truncated the file.
    if (readOnly(::GetFileAttributesW(win32::wide(path).c_str()))) win32::fail(ERROR_ACCESS_DENIED, path);
    return std::make_unique<Win32File>(win32::openHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS), path);
}

} // namespace dromlet::host
