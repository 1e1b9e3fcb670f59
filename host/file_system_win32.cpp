#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_safety.h"
#include "host/temporary_name.h"

#include <algorithm>

#include <windows.h>

// The 8-bit ("A") calls are deliberate: names are the system code page's
// bytes, exactly as the container stores them.

namespace dromlet::host {
namespace {

// Every failure keeps the number Windows gives it, so its text comes from the
// same table on every host, and names the path it concerns.
[[noreturn]] void fail(DWORD code, const std::string& path)
{
    throw IoError(static_cast<int>(code)).concerning(path);
}

[[noreturn]] void failLast(const std::string& path)
{
    fail(::GetLastError(), path);
}

bool diskFull(DWORD code)
{
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

// Largest piece handed to one ReadFile or WriteFile, whose counts are 32-bit.
constexpr std::size_t kMaxPiece = 1u << 30;

class Win32File final : public File {
public:
    // `path` is what errors name: the file's own, or the target of a
    // replacement.
    Win32File(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~Win32File() override
    {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }

    std::size_t read(void* buffer, std::size_t count) override
    {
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

    std::size_t write(const void* buffer, std::size_t count) override
    {
        const auto* in = static_cast<const char*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            const auto piece = static_cast<DWORD>(std::min(count - done, kMaxPiece));
            DWORD put = 0;
            if (!::WriteFile(handle_, in + done, piece, &put, nullptr)) {
                const DWORD code = ::GetLastError();
                if (diskFull(code)) {
                    done += put;
                    break;
                }
                fail(code, path_);
            }
            if (put == 0) break;
            done += put;
        }
        return done;
    }

    std::uint64_t size() override
    {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_, &size)) failLast(path_);
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    void seek(std::uint64_t offset) override
    {
        LARGE_INTEGER distance{};
        distance.QuadPart = static_cast<LONGLONG>(offset);
        if (!::SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN)) failLast(path_);
    }

    FileId id() override
    {
        // A device (a container written to "NUL") has no identity on a
        // volume; it never equals a member, which is always a disk file.
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(handle_, &info)) return {};
        return {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }

    void close() override
    {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(handle)) failLast(path_);
    }

private:
    HANDLE handle_;
    std::string path_;
};

HANDLE openHandle(const std::string& path, DWORD access, DWORD disposition)
{
    const HANDLE handle = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) failLast(path);
    return handle;
}

// Windows refuses to write a read-only file by itself, but Wine run as root
// does not: the attribute is checked here as well, so that it holds for
// every user, as on POSIX.
bool readOnly(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A folder cannot be opened this way (CreateFileA refuses it with "access
// denied" by itself); a device such as "CON" or a pipe can, and is refused
// here.
std::unique_ptr<File> openRegular(const std::string& path, DWORD access)
{
    const HANDLE handle = openHandle(path, access, OPEN_EXISTING);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool refused = ::GetFileType(handle) != FILE_TYPE_DISK ||
                         ((access & GENERIC_WRITE) != 0 && ::GetFileInformationByHandle(handle, &info) &&
                          readOnly(info.dwFileAttributes));
    if (refused) {
        ::CloseHandle(handle);
        fail(ERROR_ACCESS_DENIED, path);
    }
    return std::make_unique<Win32File>(handle, path);
}

std::string folderOf(const std::string& path)
{
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return {};
    return path.substr(0, separator + 1);
}

class Win32Replacement final : public Replacement {
public:
    Win32Replacement(std::unique_ptr<File> file, std::string tempPath, std::string target)
        : file_(std::move(file)), temp_(std::move(tempPath)), target_(std::move(target))
    {
    }
    ~Win32Replacement() override
    {
        if (!committed_) {
            file_.reset();
            ::DeleteFileA(temp_.c_str());
        }
    }

    File& file() override { return *file_; }

    void commit() override
    {
        file_->close();
        if (!::MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) failLast(target_);
        committed_ = true;
    }

private:
    std::unique_ptr<File> file_;
    std::string temp_;
    std::string target_;
    bool committed_ = false;
};

class Win32DirSearch final : public DirSearch {
public:
    explicit Win32DirSearch(HANDLE handle) : handle_(handle) {}
    ~Win32DirSearch() override { ::FindClose(handle_); }

    bool next(DirEntry& entry) override
    {
        WIN32_FIND_DATAA data{};
        if (!::FindNextFileA(handle_, &data)) return false;
        entry = {data.cFileName, data.dwFileAttributes};
        return true;
    }

private:
    HANDLE handle_;
};

} // namespace

std::unique_ptr<File> openExisting(const std::string& path)
{
    return openRegular(path, GENERIC_READ | GENERIC_WRITE);
}

std::unique_ptr<File> openForReading(const std::string& path)
{
    return openRegular(path, GENERIC_READ);
}

std::unique_ptr<File> createAlways(const std::string& path)
{
    // Checked before the open, which would already have truncated the file.
    if (readOnly(::GetFileAttributesA(path.c_str()))) fail(ERROR_ACCESS_DENIED, path);
    return std::make_unique<Win32File>(openHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS), path);
}

std::unique_ptr<Replacement> createReplacement(const std::string& target)
{
    // A file written by unpacking must be a file on disk: a name that
    // Windows would send to a device, or a ":" that would open a data stream
    // of another file, is refused.
    if (windowsPathRefusal(target)) fail(ERROR_PATH_NOT_FOUND, target);

    // The refusals CreateFileA with CREATE_ALWAYS would give for the target
    // itself, made before anything is written: MoveFileExA would replace a
    // hidden or system file, which a direct create does not.
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) fail(code, target);
    } else if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_SYSTEM)) {
        fail(ERROR_ACCESS_DENIED, target);
    }

    const std::string folder = folderOf(target);
    for (;;) {
        const std::string temp = folder + detail::temporaryFileName();
        const HANDLE handle = ::CreateFileA(temp.c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
            fail(code, target);
        }
        return std::make_unique<Win32Replacement>(std::make_unique<Win32File>(handle, target), temp, target);
    }
}

std::unique_ptr<DirSearch> findFirst(const std::string& pattern, DirEntry& first)
{
    WIN32_FIND_DATAA data{};
    const HANDLE handle = ::FindFirstFileA(pattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    first = {data.cFileName, data.dwFileAttributes};
    return std::make_unique<Win32DirSearch>(handle);
}

} // namespace dromlet::host
