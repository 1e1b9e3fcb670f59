/*
 * Splits the process's wide command line and converts each argument after the program's name.
 */
#include "host/program_arguments.h"

#include "host/wide_names_win32.h"

#include <windows.h>
#include <shellapi.h>

namespace dromlet::host {

std::vector<std::string> programArguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // If the split fails, argv serves instead; an argc of 0 gives an empty range.
    if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(narrowName(wide[i]).text);
    ::LocalFree(wide);
    return arguments;
}

} // namespace dromlet::host
