// Directory search and the check that a folder can be listed, on Windows.

#include "host/wide_names_win32.h"
#include "host/file_system.h"
#include "host/test_hooks.h"
#include "host/win32_file.h"

#include <cwchar>

namespace dromlet::host {
namespace {

using win32::fail;

// An entry as the search lists it, in UTF-8. A name UTF-8 cannot hold (a
// lone surrogate) keeps a "?" for each such character, and is never listed
// as a folder: nothing can be opened by that name, so the pack that meets it
// stops on it by name rather than leaving it or its files out.
DirEntry listed(const WIN32_FIND_DATAW& data)
{
    NarrowName name = narrowName(data.cFileName);
    DWORD attributes = data.dwFileAttributes;
    if (!name.exact) attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
    return {std::move(name.text), attributes};
}

bool isDotOrDotDot(const WIN32_FIND_DATAW& data)
{
    return std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0;
}

class Win32DirSearch final : public DirSearch {
public:
    // `asDriveRoot`: "." and ".." are left out (test_hooks.h).
    Win32DirSearch(HANDLE handle, bool asDriveRoot) : handle_(handle), asDriveRoot_(asDriveRoot) {}
    ~Win32DirSearch() override { ::FindClose(handle_); }

    bool next(DirEntry& entry) override
    {
        WIN32_FIND_DATAW data{};
        do {
            if (!::FindNextFileW(handle_, &data)) return false;
        } while (asDriveRoot_ && isDotOrDotDot(data));
        entry = listed(data);
        return true;
    }

private:
    HANDLE handle_;
    bool asDriveRoot_;
};

} // namespace

FolderKey checkListable(const std::string& folder)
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
    } else {
        // The root of an empty drive lists nothing, and can be listed. A file
        // where the folder should be is a missing folder, as on POSIX.
        const DWORD code = ::GetLastError();
        if (code == ERROR_INVALID_NAME || code == ERROR_DIRECTORY) fail(ERROR_PATH_NOT_FOUND, shown);
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES) fail(code, shown);
    }
    FolderKey key;
    if (const DWORD code = win32::folderKeyOf(*wideFolder, key)) fail(code, shown);
    return key;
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
    const bool asDriveRoot = detail::listedAsDriveRoot(pattern.substr(0, maskStart));
    auto search = std::make_unique<Win32DirSearch>(handle, asDriveRoot);
    if (asDriveRoot && isDotOrDotDot(data)) return search->next(first) ? std::move(search) : nullptr;
    first = listed(data);
    return search;
}

} // namespace dromlet::host
