/*
 * Walks a member's path below the destination folder one step at a time, asking only for directory
 * entries and attributes. The path's text is judged first, then the destination folder, the
 * folders on the way and the last step; the first obstacle ends the walk with a refusal, and a
 * missing step ends it with nothing found. The remaining functions read or set a modification
 * time, converting between FILETIME's 100-nanosecond steps since 1601 and FileTime's nanoseconds
 * since 1970.
 */
#include "host/target_look.h"

#include "host/io_error.h"
#include "host/member_steps.h"
#include "host/path_safety.h"
#include "host/wide_names_win32.h"
#include "host/win32_file.h"

#include <windows.h>

#include <vector>

namespace dromlet::host {
namespace {

// 100-nanosecond steps from 1601 to 1970.
constexpr std::int64_t kEpochSteps = 116444736000000000LL;

FileTime timeOf(const FILETIME& at)
{
    const std::int64_t steps =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(at.dwHighDateTime) << 32) | at.dwLowDateTime);
    // For example, 116444736010000000 steps are 10000000 past the epoch, which gives 1000000000
    // ns, one second into 1970.
    return (steps - kEpochSteps) * 100;
}

// What holds `path` itself, a reparse point not followed; nothing when
// nothing does.
std::optional<WIN32_FIND_DATAW> entryAt(const std::wstring& path)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    ::FindClose(search);
    return found;
}

bool isLink(const WIN32_FIND_DATAW& entry)
{
    // dwReserved0 holds a reparse tag only when the attribute is set, so the attribute is tested
    // first. Name surrogates are links such as symbolic links and junctions; a reparse point of
    // another kind still counts as a file here.
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(entry.dwReserved0);
}

} // namespace

MemberTarget lookAtMember(const std::string& folder, const std::string& name)
{
    MemberTarget target;
    const std::string whole = folder + "\\" + name;
    const auto wideFolder = widePath(folder);
    const auto wideName = widePath(name);
    if (windowsPathRefusal(whole) || !wideFolder || !wideName) {
        target.refusal = IoError(kErrPathNotFound).concerning(whole);
        return target;
    }
    const DWORD top = ::GetFileAttributesW(wideFolder->c_str());
    // A missing destination is no refusal: the empty result says that nothing is in the way.
    if (top == INVALID_FILE_ATTRIBUTES || !(top & FILE_ATTRIBUTE_DIRECTORY)) return target;
    std::string member = whole;
    for (char& c : member)
        if (c == '/') c = '\\';

    const std::vector<std::wstring> steps = detail::memberSteps(std::wstring_view(*wideName));
    std::wstring at = *wideFolder;
    // The steps as written, for error texts, while `at` gathers the trimmed ones that are looked
    // up: "a\.\b\c.img" gives "a\.\b" here but only "a\b" below the folder there.
    std::wstring walked;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        if (!walked.empty()) walked += L'\\';
        walked += steps[i];
        if (steps[i].empty() || steps[i] == L".") continue;
        const std::string shown = folder + "\\" + narrowName(walked).text;
        const std::wstring step = trimmedWindowsStep(steps[i], false);
        // Tested after trimming, so that a step which becomes ".." only then cannot climb out
        // either.
        if (step.empty() || step == L"." || step == L"..") {
            target.refusal = IoError(kErrPathNotFound).concerning(shown);
            return target;
        }
        at += L'\\';
        at += step;
        const auto entry = entryAt(at);
        // Made on the way by the writer, where Windows can make it.
        if (!entry) {
            // A step ending in a dot or space passes when its trimmed name exists, but not when
            // the folder would have to be made.
            if (steps[i].back() == L'.' || steps[i].back() == L' ')
                target.refusal = IoError(kErrPathNotFound).concerning(shown);
            return target;
        }
        // Tested before the directory attribute, since a junction carries both. Unlike at the last
        // step, every kind of reparse point stops the walk here.
        if (entry->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            target.refusal = IoError(kErrAccessDenied).concerning(shown);
            return target;
        }
        if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            target.refusal = IoError(kErrNotAFolder).concerning(member);
            return target;
        }
    }
    const std::wstring last = trimmedWindowsStep(steps.back(), true);
    if (steps.back().empty() || steps.back() == L".." || last == L"..") {
        target.refusal = IoError(kErrPathNotFound).concerning(whole);
        return target;
    }
    if (last.empty()) {
        target.refusal = IoError(kErrAccessDenied).concerning(whole);
        return target;
    }
    const auto entry = entryAt(at + L'\\' + last);
    if (!entry) return target;
    if (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        target.refusal = IoError(kErrAccessDenied).concerning(whole);
        return target;
    }
    // Set before the refusal is decided, so a read-only file reports its time as well as the
    // refusal.
    target.exists = true;
    target.modified = timeOf(entry->ftLastWriteTime);
    if ((entry->dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_DEVICE)) ||
        isLink(*entry))
        target.refusal = IoError(kErrAccessDenied).concerning(whole);
    return target;
}

std::optional<FileTime> modificationTime(const std::string& path)
{
    const auto wide = widePath(path);
    if (!wide) return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return timeOf(data.ftLastWriteTime);
}

void setModificationTime(File& file, FileTime time) noexcept
{
    auto* win32 = dynamic_cast<win32::Win32File*>(&file);
    if (!win32) return;
    // The inverse of timeOf(); a remainder below 100 ns is dropped.
    const std::uint64_t steps = static_cast<std::uint64_t>(time / 100 + kEpochSteps);
    FILETIME written{};
    written.dwLowDateTime = static_cast<DWORD>(steps & 0xFFFFFFFFu);
    written.dwHighDateTime = static_cast<DWORD>(steps >> 32);
    (void)::SetFileTime(win32->handle(), nullptr, nullptr, &written);
}

} // namespace dromlet::host
