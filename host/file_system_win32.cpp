#include "host/ansi_names_win32.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_safety.h"
#include "host/temporary_name.h"
#include "host/temporary_registry.h"

#include <algorithm>
#include <optional>

#include <windows.h>

// Names are the ANSI code page's bytes, exactly as the container stores
// them; every file is reached through the wide ("W") calls with the name
// converted exactly (see ansi_names_win32.h). A name that cannot be
// converted exactly names no file: it is an invalid file name.

namespace dromlet::host {
namespace {

// Every failure keeps the number Windows gives it, so its text comes from the
// same table on every host. The table's texts past 5 are not the system's
// (its 100, 101 and 106 mean other things), so those numbers read as plain
// numbers.
[[noreturn]] void fail(DWORD code, const std::string& path)
{
    // A name Windows cannot take at all ("a?b", "x<y") reads as the invalid
    // file name it is.
    if (code == ERROR_INVALID_NAME) code = ERROR_PATH_NOT_FOUND;
    if (code > static_cast<DWORD>(kErrAccessDenied)) throw unlistedError(static_cast<int>(code)).concerning(path);
    throw IoError(static_cast<int>(code)).concerning(path);
}

[[noreturn]] void failLast(const std::string& path)
{
    fail(::GetLastError(), path);
}

// `path` for the wide calls; a path that names no file exactly fails as an
// invalid file name.
std::wstring wide(const std::string& path)
{
    auto converted = widePath(path);
    if (!converted) fail(ERROR_PATH_NOT_FOUND, path);
    return std::move(*converted);
}

// For the calls that report a failure rather than throw: a path that names
// no file exactly is given to the system as one that does not exist.
std::wstring wideOrNone(const std::string& path)
{
    auto converted = widePath(path);
    return converted ? std::move(*converted) : std::wstring(L"?");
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
    const HANDLE handle = ::CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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

std::string folderOf(const std::string& path)
{
    const auto separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return {};
    return path.substr(0, separator + 1);
}

// Writes to a temporary file beside the target, renamed over it on commit;
// or, with no temporary name, to the target itself (the null device).
class Win32Replacement final : public Replacement {
public:
    Win32Replacement(std::unique_ptr<File> file, std::string tempPath, std::string target,
                     std::optional<FileId> replaced)
        : file_(std::move(file)), temp_(std::move(tempPath)), target_(std::move(target)), replaced_(replaced)
    {
        if (!temp_.empty()) registration_.emplace(0, temp_);
    }
    ~Win32Replacement() override
    {
        if (!committed_ && !temp_.empty()) {
            file_.reset();
            ::DeleteFileW(wideOrNone(temp_).c_str());
        }
    }

    File& file() override { return *file_; }
    std::optional<FileId> replaced() const override { return replaced_; }

    void commit() override
    {
        file_->close();
        if (!temp_.empty() && !::MoveFileExW(wide(temp_).c_str(), wide(target_).c_str(), MOVEFILE_REPLACE_EXISTING))
            failLast(target_);
        committed_ = true;
        registration_.reset();
    }

private:
    std::unique_ptr<File> file_;
    std::string temp_;
    std::string target_;
    std::optional<FileId> replaced_;
    std::optional<detail::TemporaryRegistration> registration_;
    bool committed_ = false;
};

std::optional<FileId> idOf(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(wideOrNone(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    Win32File file(handle, path);
    return file.id();
}

// Whether this user may write the existing file `path`: opened for writing
// without changing it.
bool writable(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_ACCESS_DENIED;
    ::CloseHandle(handle);
    return true;
}

// The replacement of the file `target`, once its name has passed the checks
// of the caller.
std::unique_ptr<Replacement> replaceFile(const std::string& target)
{
    // The refusals CreateFileW with CREATE_ALWAYS would give for the target
    // itself, made before anything is written: MoveFileExW would replace a
    // hidden or system file, which a direct create does not.
    const DWORD attributes = ::GetFileAttributesW(wide(target).c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) fail(code, target);
    } else if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE) ||
               !writable(target)) {
        fail(ERROR_ACCESS_DENIED, target);
    }
    const std::optional<FileId> replaced = exists ? idOf(target) : std::nullopt;

    const std::string folder = folderOf(target);
    for (;;) {
        const std::string temp = folder + detail::temporaryFileName();
        // Shared for deletion, so that the console control handler can remove
        // it while it is open.
        const HANDLE handle = ::CreateFileW(wide(temp).c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return std::make_unique<Win32Replacement>(std::make_unique<Win32File>(handle, temp), temp, target, replaced);
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
        // No temporary file beside it (a folder this user may not add to):
        // the target is refused, never written in place, so the earlier
        // file stays whole whatever becomes of the work.
        fail(code, target);
    }
}

class Win32Folder final : public Folder {
public:
    explicit Win32Folder(std::string path) : path_(std::move(path)) {}

    std::unique_ptr<Replacement> createReplacement(const std::string& name) override
    {
        const std::string target = path_ + "\\" + name;
        // A file written by unpacking must be a file on disk: a name that
        // Windows would send to a device, or a ":" that would open a data
        // stream of another file, is refused.
        if (windowsPathRefusal(target)) fail(ERROR_PATH_NOT_FOUND, target);
        // No step inside the folder goes through a junction, a link or any
        // other reparse point; the folder itself may be one.
        for (std::size_t end = name.find_first_of("\\/"); end != std::string::npos;
             end = name.find_first_of("\\/", end + 1)) {
            const std::string steps = name.substr(0, end);
            const std::size_t start = steps.find_last_of("\\/") == std::string::npos ? 0 : steps.find_last_of("\\/") + 1;
            const std::string step = steps.substr(start);
            if (step.empty() || step == ".") continue;
            const DWORD attributes = ::GetFileAttributesW(wide(path_ + "\\" + steps).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) fail(ERROR_PATH_NOT_FOUND, path_ + "\\" + steps);
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) fail(ERROR_ACCESS_DENIED, path_ + "\\" + steps);
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) fail(ERROR_PATH_NOT_FOUND, path_ + "\\" + steps);
        }
        return replaceFile(target);
    }

private:
    std::string path_;
};

// Windows sends "NUL", in any folder and with any extension, to the null
// device.
bool namesNullDevice(const std::string& path)
{
    std::string step = path.substr(path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:") + 1);
    step = step.substr(0, step.find('.'));
    while (!step.empty() && step.back() == ' ') step.pop_back();
    return step.size() == 3 && (step[0] | 0x20) == 'n' && (step[1] | 0x20) == 'u' && (step[2] | 0x20) == 'l';
}

// An entry as the search lists it. A name the ANSI code page cannot hold
// keeps a "?" for each character it cannot hold, and is never listed as a
// folder: nothing can be opened by that name, so the pack that meets it
// stops on it by name rather than leaving it or its files out.
DirEntry listed(const WIN32_FIND_DATAW& data)
{
    AnsiName name = ansiName(data.cFileName);
    DWORD attributes = data.dwFileAttributes;
    if (!name.exact) attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
    return {std::move(name.text), attributes};
}

class Win32DirSearch final : public DirSearch {
public:
    explicit Win32DirSearch(HANDLE handle) : handle_(handle) {}
    ~Win32DirSearch() override { ::FindClose(handle_); }

    bool next(DirEntry& entry) override
    {
        WIN32_FIND_DATAW data{};
        if (!::FindNextFileW(handle_, &data)) return false;
        entry = listed(data);
        return true;
    }

private:
    HANDLE handle_;
};

} // namespace

// A folder cannot be opened this way (CreateFileW refuses it with "access
// denied" by itself); a device such as "CON" or a pipe can, and is refused
// here.
std::unique_ptr<File> openForReading(const std::string& path)
{
    const HANDLE handle = openHandle(path, GENERIC_READ, OPEN_EXISTING);
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        fail(ERROR_ACCESS_DENIED, path);
    }
    return std::make_unique<Win32File>(handle, path);
}

std::optional<std::uint64_t> regularFileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wideOrNone(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::unique_ptr<File> createAlways(const std::string& path)
{
    // Checked before the open, which would already have truncated the file.
    if (readOnly(::GetFileAttributesW(wide(path).c_str()))) fail(ERROR_ACCESS_DENIED, path);
    return std::make_unique<Win32File>(openHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS), path);
}

std::unique_ptr<Replacement> createReplacement(const std::string& target)
{
    if (const auto refusal = windowsPathRefusal(target)) {
        if (*refusal != NameRefusal::DeviceName) fail(ERROR_PATH_NOT_FOUND, target);
        // The null device takes the container's bytes directly; any other
        // device is no place for a file.
        if (!namesNullDevice(target)) fail(ERROR_ACCESS_DENIED, target);
        return std::make_unique<Win32Replacement>(
            std::make_unique<Win32File>(openHandle(target, GENERIC_WRITE, OPEN_EXISTING), target), "", target,
            std::nullopt);
    }
    return replaceFile(target);
}

std::unique_ptr<Folder> openFolder(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wideOrNone(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) fail(ERROR_PATH_NOT_FOUND, path);
    return std::make_unique<Win32Folder>(path);
}

void checkListable(const std::string& folder)
{
    // Named as the user gave it, without the separator the start action
    // appended.
    std::string shown = folder;
    if (shown.size() > 1 && (shown.back() == '\\' || shown.back() == '/')) shown.pop_back();
    const auto wideFolder = widePath(folder);
    if (!wideFolder) fail(ERROR_PATH_NOT_FOUND, shown);
    WIN32_FIND_DATAW data{};
    const HANDLE handle = ::FindFirstFileW((*wideFolder + L"*.*").c_str(), &data);
    if (handle != INVALID_HANDLE_VALUE) {
        ::FindClose(handle);
        return;
    }
    // The root of an empty drive lists nothing, and can be listed. A file
    // where the folder should be is a missing folder, as on POSIX.
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return;
    if (code == ERROR_INVALID_NAME || code == ERROR_DIRECTORY) fail(ERROR_PATH_NOT_FOUND, shown);
    fail(code, shown);
}

void setNamedTemporariesOnly(bool)
{
    // Every temporary file is a named one here.
}

std::unique_ptr<DirSearch> findFirst(const std::string& pattern, DirEntry& first)
{
    // Only the last step may hold wildcards: the folder before it must name
    // one folder exactly.
    const std::size_t maskStart = pattern.find_last_of("\\/") == std::string::npos ? 0 : pattern.find_last_of("\\/") + 1;
    const auto folder = widePath(pattern.substr(0, maskStart));
    const auto mask = exactWide(pattern.substr(maskStart));
    if (!folder || !mask) return nullptr;
    WIN32_FIND_DATAW data{};
    const HANDLE handle = ::FindFirstFileW((*folder + *mask).c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    first = listed(data);
    return std::make_unique<Win32DirSearch>(handle);
}

} // namespace dromlet::host
