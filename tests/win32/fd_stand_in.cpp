// Stands in for the FD tool: writes the folder it was started in, its
// command line after the program's name (between braces) and its arguments
// (one a line, in brackets) to fd-args.txt beside itself. The file appears
// whole, so whoever waits for it reads all of it.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::string report(MAX_PATH, '\0');
    report.resize(::GetCurrentDirectoryA(MAX_PATH, report.data()));

    const char* line = ::GetCommandLineA();
    if (*line == '"') {
        line = std::strchr(line + 1, '"');
        line = line ? line + 1 : "";
    } else {
        while (*line && *line != ' ' && *line != '\t') ++line;
    }
    // Appended piece by piece: `"[" + std::string&&` makes MinGW's GCC 12 warn
    // of an overlapping copy that cannot happen.
    report.append("\n{").append(line).append("}\n");
    for (int i = 1; i < __argc; ++i) report.append("[").append(__argv[i]).append("]\n");

    std::string folder(MAX_PATH, '\0');
    folder.resize(::GetModuleFileNameA(nullptr, folder.data(), MAX_PATH));
    folder.erase(folder.find_last_of('\\') + 1);
    const std::string partial = folder + "fd-args.tmp";
    const HANDLE file = ::CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    ::WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    ::CloseHandle(file);
    return ::MoveFileExA(partial.c_str(), (folder + "fd-args.txt").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
