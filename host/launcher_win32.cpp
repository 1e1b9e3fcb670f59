// Starting a program on Windows: the shell's "open", as Explorer would do it,
// so the program is found the usual way (App Paths included).

#include "host/launcher.h"

#include <windows.h>
#include <shellapi.h>

namespace dromlet::host {

void openProgram(const std::string& program, const std::string& parameters, const std::string& folder)
{
    // The result is passed over on purpose: a missing program is not an error
    // for the caller.
    ::ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), folder.empty() ? nullptr : folder.c_str(),
                    SW_SHOW);
}

} // namespace dromlet::host
