// Starting a program on Windows: the shell's "open", as Explorer would do it,
// so the program is found the usual way (App Paths included).

#include "host/launcher.h"

#include "host/ansi_names_win32.h"
#include "host/io_error.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

namespace dromlet::host {

void openProgram(const std::string& program, const std::string& parameters, const std::string& folder)
{
    // Handed on in UTF-16 as every name is; a text the ANSI code page does
    // not convert exactly names no program or folder, and nothing starts.
    const auto wideProgram = exactWide(program);
    const auto wideParameters = exactWide(parameters);
    const auto wideFolder = exactWide(folder);
    if (!wideProgram || !wideParameters || !wideFolder) throw IoError(static_cast<int>(ERROR_PATH_NOT_FOUND));
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, L"open", wideProgram->c_str(), wideParameters->c_str(),
                        folder.empty() ? nullptr : wideFolder->c_str(), SW_SHOW));
    // Above 32 is a start. Below, the common reasons are the Windows error
    // codes of the same failure: 2 a missing program, 3 a missing folder,
    // 5 access denied; 0 is the system out of memory.
    if (result <= 32) throw IoError(result == 0 ? static_cast<int>(ERROR_NOT_ENOUGH_MEMORY) : static_cast<int>(result));
}

std::string_view folderSeparators()
{
    return "\\";
}

} // namespace dromlet::host
