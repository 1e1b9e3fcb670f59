// Replacement files on Windows: the data go to a temporary file beside the
// target, renamed over it in one step once complete.

#include "host/file_system.h"
#include "host/path_safety.h"
#include "host/temporary_name.h"
#include "host/temporary_registry.h"
#include "host/test_hooks.h"
#include "host/win32_file.h"

#include <optional>

namespace dromlet::host {
namespace {

using win32::fail;
using win32::failLast;
using win32::openHandle;
using win32::wide;
using win32::wideOrNone;
using win32::Win32File;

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

// Whether the reparse point `path` names another file (a symbolic link, a
// junction), rather than holding a file's own data behind a filter (a file
// kept by a cloud service, a deduplicated one). One that cannot be looked
// at counts as a link.
bool namesAnotherFile(const std::string& path)
{
    WIN32_FIND_DATAW data{};
    const HANDLE search = ::FindFirstFileW(wide(path).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return true;
    ::FindClose(search);
    return !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || IsReparseTagNameSurrogate(data.dwReserved0);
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
                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE) ||
               ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && namesAnotherFile(target)) || !writable(target)) {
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

} // namespace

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

void setNamedTemporariesOnly(bool)
{
    // Every temporary file is a named one here.
}

} // namespace dromlet::host
