// Replacement files on Windows: the data go to a temporary file beside the
// target, renamed over it in one step once complete. The target's folder is
// held open, and the look at the target, the temporary file and the rename
// are all taken relative to that handle: the folder a replacement began in
// is the one its file lands in, whatever is renamed or linked meanwhile.
// A folder written into by names from outside is opened one step at a time
// in the same way, each step relative to the one before (and made there
// when missing), never through a reparse point.

#include "host/wide_names_win32.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/member_steps.h"
#include "host/path_safety.h"
#include "host/temporary_name.h"
#include "host/temporary_registry.h"
#include "host/test_hooks.h"
#include "host/win32_file.h"

#include <winternl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

namespace dromlet::host {
namespace {

using win32::fail;
using win32::openHandle;
using win32::wide;
using win32::Win32File;

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder held open for the files taken relative to it; it stays open as
// long as a replacement made in it needs it. `shown` is how errors name it.
class OpenFolder {
public:
    OpenFolder(HANDLE handle, std::string shown) : handle_(handle), shown_(std::move(shown)) {}
    ~OpenFolder() { ::CloseHandle(handle_); }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    HANDLE handle() const { return handle_; }
    // The path of `name` in the folder, as errors name it.
    std::string pathOf(const std::string& name) const { return shown_ + "\\" + name; }

private:
    HANDLE handle_;
    std::string shown_;
};

using FolderRef = std::shared_ptr<const OpenFolder>;

// NtCreateFile of `name`, a single step, relative to the folder `at`, for
// synchronous use. Gives 0 and the handle, or the Windows error code.
DWORD openIn(HANDLE at, const std::wstring& name, ACCESS_MASK access, ULONG disposition, ULONG options,
             HANDLE& handle, ULONG share = kShareAll)
{
    if (name.size() * sizeof(wchar_t) > USHRT_MAX) return ERROR_FILENAME_EXCED_RANGE;
    UNICODE_STRING text{};
    text.Buffer = const_cast<PWSTR>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, at, nullptr);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr,
                                           FILE_ATTRIBUTE_NORMAL, share, disposition,
                                           options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (NT_SUCCESS(status)) return 0;
    handle = INVALID_HANDLE_VALUE;
    return ::RtlNtStatusToDosError(status);
}

// The attributes of the open file `handle` (of a reparse point, its own);
// INVALID_FILE_ATTRIBUTES when they cannot be read.
DWORD attributesOf(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        return INVALID_FILE_ATTRIBUTES;
    return info.FileAttributes;
}

// Whether the error of opening a folder says that it is missing, or that
// something else holds its name.
bool noSuchFolder(DWORD code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY ||
           code == ERROR_INVALID_NAME || code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
}

// The folder at `path` (a link or junction there followed: the path is the
// user's choice), held open; nothing, with `code` set, when it cannot be
// opened or is no folder.
FolderRef openFolderByPath(const std::wstring& path, std::string shown, DWORD& code)
{
    const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        code = ::GetLastError();
        return nullptr;
    }
    const DWORD attributes = attributesOf(handle);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        code = ERROR_DIRECTORY;
        return nullptr;
    }
    return std::make_shared<const OpenFolder>(handle, std::move(shown));
}

// Renames the open file `file` to `name` in `folder`, replacing a file of
// that name; gives 0 or the Windows error code.
DWORD renameInto(HANDLE file, const OpenFolder& folder, const std::wstring& name)
{
    const std::size_t nameBytes = name.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = folder.handle();
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    name.copy(info->FileName, name.size());
    // By the native call: the documented wrapper of it is missing in some
    // systems that run Windows programs.
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size()),
                                                   FileRenameInformation);
    return NT_SUCCESS(status) ? 0 : ::RtlNtStatusToDosError(status);
}

// Removes the file `name` in `folder`, a reparse point itself and never
// what it leads to.
void removeIn(const OpenFolder& folder, const std::wstring& name)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (openIn(folder.handle(), name, DELETE, FILE_OPEN,
               FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE, handle) == 0)
        ::CloseHandle(handle);
}

// Flushes what the folder `folder` holds, its names included, to the disk
// where the system lets a folder be flushed; where it does not (FAT, a
// folder opened without the right to write), the names go with the file
// system's own journal, whose flush nothing here can ask for.
void flushFolder(const OpenFolder& folder)
{
    if (!durableWrites()) return;
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (openIn(folder.handle(), L"", GENERIC_WRITE, FILE_OPEN, FILE_DIRECTORY_FILE, handle) != 0) return;
    ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
}

// Our temporary files left behind by a process that was killed are removed
// from a folder when a replacement is made in it (by a Folder, the first
// time it makes one there; by a target's path, every time): a file is ours by its name, and no longer written by its being open nowhere
// (it is opened without sharing before it is removed; its writer holds it
// open from the moment it is made), nor written in the last seconds.
// Nothing else is ever removed.
void removeStaleTemporaries(const OpenFolder& folder)
{
    // The folder's own path, then the mask, which no file name may hold.
    const std::optional<std::wstring> path = widePath(folder.pathOf(""));
    if (!path) return;
    const std::wstring pattern = *path + L".fir-*.part";
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                             nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    // One written in the last seconds is left alone, as on every host.
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    constexpr std::uint64_t kRecent = 5ull * 10'000'000;  // 100 ns ticks
    std::vector<std::wstring> names;
    do {
        const std::wstring name = found.cFileName;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (ticks(found.ftLastWriteTime) + kRecent > ticks(now)) continue;
        if (detail::isTemporaryFileName(std::string(name.begin(), name.end())) &&
            name.find_first_not_of(L".fir-0123456789abcdefpart") == std::wstring::npos)
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const std::wstring& name : names) {
        HANDLE handle = INVALID_HANDLE_VALUE;
        if (openIn(folder.handle(), name, DELETE, FILE_OPEN,
                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE, handle, 0) == 0)
            ::CloseHandle(handle);
    }
}

// Writes to a temporary file in a held folder, renamed over the target on
// commit; or, with no folder, to the target itself (the null device).
class Win32Replacement final : public Replacement {
public:
    // `registration` holds the temporary file `temp`. `flushFolder`: the
    // folder is flushed on commit (a target given by its path); else its
    // Folder flushes its names.
    Win32Replacement(std::unique_ptr<Win32File> file, FolderRef folder, std::wstring temp, std::wstring name,
                     std::string target, detail::TemporaryRegistration registration, bool flushFolder = false)
        : file_(std::move(file)), folder_(std::move(folder)), temp_(std::move(temp)), name_(std::move(name)),
          target_(std::move(target)), registration_(std::move(registration)), flushFolder_(flushFolder)
    {
    }

    void flush() override
    {
        if (!needsFlush()) return;
        file_->flush();
    }

    bool flushed() const override { return !needsFlush(); }
    bool needsFlush() const
    {
        return folder_ && durableWrites() && file_->handle() != INVALID_HANDLE_VALUE && file_->unflushed();
    }
    Win32File& win32File() { return *file_; }
    ~Win32Replacement() override
    {
        if (committed_ || !folder_) return;
        file_.reset();
        removeIn(*folder_, temp_);
    }

    File& file() override { return *file_; }

    void commit() override
    {
        if (!folder_) {
            file_->close();
            committed_ = true;
            return;
        }
        flush();
        // Renamed by the handle it was written through; one closed early is
        // found again by its name in the same folder.
        HANDLE handle = file_->handle();
        HANDLE reopened = INVALID_HANDLE_VALUE;
        if (handle == INVALID_HANDLE_VALUE) {
            if (const DWORD code = openIn(folder_->handle(), temp_, DELETE, FILE_OPEN,
                                          FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, reopened))
                fail(code, target_);
            handle = reopened;
        }
        const DWORD code = renameInto(handle, *folder_, name_);
        if (reopened != INVALID_HANDLE_VALUE) ::CloseHandle(reopened);
        if (code != 0) fail(code, target_);
        committed_ = true;
        registration_.release();
        file_->close();
        if (flushFolder_) flushFolder(*folder_);
    }

private:
    std::unique_ptr<Win32File> file_;
    FolderRef folder_;  // null for the null device
    std::wstring temp_;
    std::wstring name_;
    std::string target_;
    detail::TemporaryRegistration registration_;
    bool flushFolder_;
    bool committed_ = false;
};

// Whether this user may write the existing file `name` in `folder`: opened
// for writing without changing it.
bool writable(const OpenFolder& folder, const std::wstring& name)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    const DWORD code = openIn(folder.handle(), name, GENERIC_WRITE, FILE_OPEN,
                              FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, handle);
    if (code == 0) ::CloseHandle(handle);
    return code != ERROR_ACCESS_DENIED;
}

// Whether the reparse point open as `handle` names another file (a symbolic
// link, a junction), rather than holding a file's own data behind a filter
// (a file kept by a cloud service, a deduplicated one). One that cannot be
// looked at counts as a link.
bool namesAnotherFile(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return true;
    return IsReparseTagNameSurrogate(info.ReparseTag);
}

// The replacement of the file `name` in `folder`, named `target` in errors.
// `swept`: the Folder's record of where it looked for stale temporary
// files; none for a target given by its path.
std::unique_ptr<Replacement> replaceIn(FolderRef folder, const std::wstring& name, const std::string& target,
                                       bool flushFolderOnCommit = false, detail::SweptFolders* swept = nullptr)
{
    if (!swept || swept->first(folder->pathOf(""))) removeStaleTemporaries(*folder);
    // The refusals CreateFileW with CREATE_ALWAYS would give for the target
    // itself, made before anything is written: the rename would replace a
    // hidden or system file, which a direct create does not. What holds the
    // name is looked at itself: a link or junction there is refused, never
    // followed, and the rename below replaces a name, never what it leads
    // to; a file a cloud service keeps behind a reparse point is a file.
    HANDLE existing = INVALID_HANDLE_VALUE;
    if (const DWORD code = openIn(folder->handle(), name, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_REPARSE_POINT,
                                  existing)) {
        if (code != ERROR_FILE_NOT_FOUND) fail(code, target);
    } else {
        const Win32File held(existing, target);  // closed on every way out
        const DWORD attributes = attributesOf(existing);
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                           FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) ||
            ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && namesAnotherFile(existing)) || !writable(*folder, name)) {
            fail(ERROR_ACCESS_DENIED, target);
        }
    }

    for (;;) {
        const std::string tempName = detail::temporaryFileName();
        const std::wstring temp(tempName.begin(), tempName.end());
        // The console control handler removes it by its path, from before it
        // is made.
        detail::TemporaryRegistration registration(0, folder->pathOf(tempName));
        // Shared for deletion, so that the console control handler can remove
        // it while it is open; open for deletion, so that it can be renamed
        // by this handle.
        HANDLE handle = INVALID_HANDLE_VALUE;
        const DWORD code = openIn(folder->handle(), temp, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_CREATE,
                                  FILE_NON_DIRECTORY_FILE, handle);
        if (code == 0)
            return std::make_unique<Win32Replacement>(std::make_unique<Win32File>(handle, target), std::move(folder),
                                                      temp, name, target, std::move(registration),
                                                      flushFolderOnCommit);
        registration.release();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
        // No temporary file beside it (a folder this user may not add to):
        // the target is refused, never written in place, so the earlier
        // file stays whole whatever becomes of the work.
        fail(code, target);
    }
}

// The folder `step` inside `at`, made there when it is missing, and opened
// as the reparse point itself where it is one: a reparse point is refused
// with "File access denied", never gone through, whatever is made or
// renamed in between. Something else of that name throws kErrNotAFolder
// naming `member`. `shown` names the step. The open that makes a missing
// folder is one step, so two threads making the same one both open it.
// Without `make`, a missing step is not made: nothing is returned for it.
FolderRef openOrMakeStep(const OpenFolder& at, const std::wstring& step, const std::string& shown,
                         const std::string& member, bool make)
{
    // A folder whose name ends in a dot or a blank is one that a Windows
    // path cannot reach, nor most programs open or remove: one there already
    // is gone through, none is made.
    const bool makeable = step.back() != L'.' && step.back() != L' ';
    HANDLE handle = INVALID_HANDLE_VALUE;
    const DWORD code = openIn(at.handle(), step, FILE_READ_ATTRIBUTES, makeable && make ? FILE_OPEN_IF : FILE_OPEN,
                              FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, handle);
    if (!make && noSuchFolder(code) && code != ERROR_DIRECTORY) return nullptr;
    if (code == ERROR_DIRECTORY) {
        // Something that is no folder: a link to a file is still a link.
        if (openIn(at.handle(), step, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_REPARSE_POINT, handle) == 0) {
            const win32::Win32File held(handle, shown);  // closed on every way out
            const DWORD attributes = attributesOf(handle);
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                fail(ERROR_ACCESS_DENIED, shown);
        }
        throw IoError(kErrNotAFolder).concerning(member);
    }
    if (code != 0) fail(noSuchFolder(code) ? ERROR_PATH_NOT_FOUND : code, shown);
    auto next = std::make_shared<const OpenFolder>(handle, shown);
    const DWORD attributes = attributesOf(handle);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        fail(ERROR_ACCESS_DENIED, shown);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw IoError(kErrNotAFolder).concerning(member);
    return next;
}

class Win32Folder final : public Folder {
public:
    Win32Folder(FolderRef top, std::string path) : top_(std::move(top)), path_(std::move(path)) {}

    std::unique_ptr<Replacement> createReplacement(const std::string& name) override
    {
        return replace(name, true);
    }

    std::unique_ptr<Replacement> createReplacementInExistingFolders(const std::string& name) override
    {
        return replace(name, false);
    }

    void flushNames() override { flushFolder(*top_); }

private:
    // Without `makeFolders`, nothing for a name with a missing folder.
    std::unique_ptr<Replacement> replace(const std::string& name, bool makeFolders)
    {
        const std::string target = path_ + "\\" + name;
        // A file written by unpacking must be a file on disk: a name that
        // Windows would send to a device, or a ":" that would open a data
        // stream of another file, is refused.
        if (windowsPathRefusal(target)) fail(ERROR_PATH_NOT_FOUND, target);
        // Converted whole: in a code page of two-byte characters a "\" byte
        // may be the second half of a character rather than a separator.
        const auto wideName = widePath(name);
        if (!wideName) fail(ERROR_PATH_NOT_FOUND, target);

        const std::vector<std::wstring> steps = detail::memberSteps(std::wstring_view(*wideName));
        // No step inside the folder goes through a junction, a link or any
        // other reparse point; the folder itself may be one. Each step is
        // opened relative to the one before and checked on its handle, so
        // nothing made in between is followed.
        FolderRef at = top_;
        // The member as a file in the way of one of its folders names it:
        // with the host's separator throughout, as the folders were walked.
        std::string member = target;
        std::replace(member.begin(), member.end(), '/', '\\');
        std::wstring walked;
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            if (!walked.empty()) walked += L'\\';
            walked += steps[i];
            if (steps[i].empty() || steps[i] == L".") continue;
            const std::string shown = path_ + "\\" + narrowName(walked).text;
            const std::wstring step = trimmedWindowsStep(steps[i], false);
            if (step.empty() || step == L"." || step == L"..") fail(ERROR_PATH_NOT_FOUND, shown);
            at = openOrMakeStep(*at, step, shown, member, makeFolders);
            if (!at) return nullptr;
        }
        // A last step of dots or blanks only names the folder it stands in,
        // which is not replaced.
        const std::wstring last = trimmedWindowsStep(steps.back(), true);
        if (steps.back().empty() || steps.back() == L".." || last == L"..") fail(ERROR_PATH_NOT_FOUND, target);
        if (last.empty()) fail(ERROR_ACCESS_DENIED, target);
        return replaceIn(std::move(at), last, target, false, &swept_);
    }

    FolderRef top_;
    std::string path_;
    detail::SweptFolders swept_;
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

// `path` made full the way Windows makes it before opening it.
std::wstring fullPath(const std::wstring& path, const std::string& shown)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) win32::failLast(shown);
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// How much of the full path `full` is its root, which names no folder to be
// made: "C:\", "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\" (the
// separator after it included, where there is one).
std::size_t rootLength(const std::wstring& full)
{
    // Past `steps` more steps from `from`, and the separator after them.
    const auto past = [&](std::size_t from, int steps) {
        std::size_t at = from;
        for (int i = 0; i < steps && at != std::wstring::npos; ++i) {
            at = full.find(L'\\', at);
            if (at != std::wstring::npos) ++at;
        }
        return at == std::wstring::npos ? full.size() : at;
    };
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return past(8, 2);
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return past(4, 1);
    if (full.rfind(L"\\\\", 0) == 0) return past(2, 2);
    if (full.size() >= 2 && full[1] == L':') return std::min<std::size_t>(full.size(), 3);
    return full.empty() || full[0] != L'\\' ? 0 : 1;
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
            std::make_unique<Win32File>(openHandle(target, GENERIC_WRITE, OPEN_EXISTING), target), nullptr,
            std::wstring(), std::wstring(), target, detail::TemporaryRegistration());
    }
    const std::wstring full = fullPath(wide(target), target);
    const std::size_t separator = full.find_last_of(L'\\');
    if (separator == std::wstring::npos) fail(ERROR_PATH_NOT_FOUND, target);
    const std::wstring name = full.substr(separator + 1);
    if (name.empty()) {
        // A path ending in a separator names a folder, never a file.
        const DWORD attributes = ::GetFileAttributesW(full.c_str());
        fail(attributes != INVALID_FILE_ATTRIBUTES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND, target);
    }
    std::wstring parent = full.substr(0, separator);
    // "C:" alone is the current folder of that drive, "\\?\C:" the volume:
    // the root folder is meant.
    if (parent.empty() || parent.back() == L':') parent += L'\\';
    // Named by its full path, which the console control handler removes a
    // temporary file by.
    std::string shown = narrowName(parent).text;
    if (parent.back() == L'\\') shown.pop_back();
    DWORD code = 0;
    FolderRef folder = openFolderByPath(parent, std::move(shown), code);
    if (!folder) fail(noSuchFolder(code) ? ERROR_PATH_NOT_FOUND : code, target);
    return replaceIn(std::move(folder), name, target, true);
}

void flushTogether(std::span<Replacement* const> files) noexcept
{
    // No flush of many files at once here: each is flushed in turn, and one
    // that fails is left to its commit.
    for (Replacement* file : files) {
        auto* own = dynamic_cast<Win32Replacement*>(file);
        if (own == nullptr || !own->needsFlush()) continue;
        try {
            own->flush();
        } catch (...) {
        }
    }
}

std::unique_ptr<Folder> openFolder(const std::string& path)
{
    DWORD code = 0;
    FolderRef folder = openFolderByPath(win32::wideOrNone(path), path, code);
    if (!folder) fail(ERROR_PATH_NOT_FOUND, path);
    return std::make_unique<Win32Folder>(std::move(folder), path);
}

std::unique_ptr<Folder> openOrMakeFolder(const std::string& path)
{
    DWORD code = 0;
    const std::optional<std::wstring> wideText = widePath(path);
    if (!wideText) fail(ERROR_PATH_NOT_FOUND, path);
    if (FolderRef folder = openFolderByPath(*wideText, path, code))
        return std::make_unique<Win32Folder>(std::move(folder), path);
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) fail(ERROR_PATH_NOT_FOUND, path);
    // As "mkdir -p": each missing folder on the way is made, from the top
    // down, past the root the path starts from (a drive, a share), which is
    // never made; one that is there already is gone through, a link or
    // junction too. A file in the way leaves the next step missing, and
    // the folder is named for it.
    if (windowsPathRefusal(path)) fail(ERROR_PATH_NOT_FOUND, path);
    const std::wstring full = fullPath(*wideText, path);
    const auto make = [&](const std::wstring& folder) {
        if (::CreateDirectoryW(folder.c_str(), nullptr)) return;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS) fail(noSuchFolder(error) ? ERROR_PATH_NOT_FOUND : error, path);
    };
    for (std::size_t end = full.find(L'\\', rootLength(full)); end != std::wstring::npos;
         end = full.find(L'\\', end + 1)) {
        if (full[end - 1] != L'\\') make(full.substr(0, end));
    }
    make(full);
    return openFolder(path);
}

void setNamedTemporariesOnly(bool)
{
    // Every temporary file is a named one here.
}

} // namespace dromlet::host
