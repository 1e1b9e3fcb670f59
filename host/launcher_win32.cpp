// Starting a program on Windows: the program is looked for in the folders
// the system's own search for programs goes through, in its order, then
// started by its full path with the shell's "open", as Explorer would do it.
// The folder it is started in is never searched unless it is one of those:
// a program lying beside a document is not the one meant.

#include "host/launcher.h"

#include "host/wide_names_win32.h"
#include "host/io_error.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dromlet::host {
namespace {

// A text the system gives by a call taking a buffer and its size, giving
// the length or the size it needs.
template <typename Call>
std::wstring systemText(Call call)
{
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0) return {};
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(length + 1);
    }
}

std::wstring currentFolder()
{
    return systemText([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
}

// The folder the program was started from. Taken before anything runs
// that may move the current folder (the file-open dialog does).
const std::wstring startFolder = currentFolder();

std::wstring programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// Whether `folder` is a full path: a drive and a root, or a share.
bool fullPath(const std::wstring& folder)
{
    return (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/')) ||
           (folder.size() >= 2 && (folder[0] == L'\\' || folder[0] == L'/') && (folder[1] == L'\\' || folder[1] == L'/'));
}

// The folders searched for a program, in order: the folder the program was
// started from, the program's own folder, the system folder, the 16-bit
// system folder, the Windows folder, then PATH. An entry of PATH that is no
// full path would be taken from the current folder, which may be anywhere
// by now: it is left out.
std::vector<std::wstring> searchFolders()
{
    std::vector<std::wstring> folders{startFolder, programFolder()};
    folders.push_back(systemText([](wchar_t* buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); }));
    const std::wstring windows =
        systemText([](wchar_t* buffer, UINT size) { return ::GetWindowsDirectoryW(buffer, size); });
    if (!windows.empty()) folders.push_back(windows + L"\\System");
    folders.push_back(windows);
    const std::wstring path = systemText(
        [](wchar_t* buffer, DWORD size) { return ::GetEnvironmentVariableW(L"PATH", buffer, size); });
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring folder = path.substr(start, end - start);
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
        if (fullPath(folder)) folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

// The full path of the first file named `program` in the search's folders.
std::optional<std::wstring> findProgram(const std::wstring& program)
{
    for (std::wstring folder : searchFolders()) {
        if (folder.empty()) continue;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        const std::wstring candidate = folder + program;
        const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return candidate;
    }
    return std::nullopt;
}

} // namespace

void openProgram(const std::string& program, const std::string& parameters, const std::string& folder)
{
    // Handed on in UTF-16 as every name is; a text that is not well-formed
    // UTF-8 names no program or folder, and nothing starts.
    const auto wideProgram = exactWide(program);
    const auto wideParameters = exactWide(parameters);
    const auto wideFolder = exactWide(folder);
    if (!wideProgram || !wideParameters || !wideFolder) throw IoError(static_cast<int>(ERROR_PATH_NOT_FOUND));
    // A bare name is looked for; a path is the caller's own choice.
    std::wstring path = *wideProgram;
    if (path.find_first_of(L"\\/:") == std::wstring::npos) {
        const auto found = findProgram(path);
        if (!found) throw IoError(kErrFileNotFound);
        path = *found;
    }
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, L"open", path.c_str(), wideParameters->c_str(),
                        folder.empty() ? nullptr : wideFolder->c_str(), SW_SHOW));
    // Above 32 is a start. Below, the common reasons are the Windows error
    // codes of the same failure: 2 a missing program, 3 a missing folder,
    // 5 access denied; 0 is the system out of memory.
    if (result <= 32) throw IoError(result == 0 ? static_cast<int>(ERROR_NOT_ENOUGH_MEMORY) : static_cast<int>(result));
}

} // namespace dromlet::host
