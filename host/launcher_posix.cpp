// Starting a program on POSIX: looked up on PATH, given its arguments split
// the way a Windows program would split them, and left to run on its own.

#include "host/launcher.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dromlet::host {
namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's path as a shell's search would find it; empty when missing.
std::string findOnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos) return isExecutableFile(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        // An empty entry is the current folder, as for the shell.
        std::string candidate = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (candidate.empty()) candidate.push_back('.');
        candidate.append(1, '/').append(program);
        if (isExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

} // namespace

void openProgram(const std::string& program, const std::string& parameters, const std::string& folder)
{
    const std::string executable = findOnPath(program);
    if (executable.empty()) return;

    // Everything the child needs is built before fork(): between fork() and
    // exec() a threaded process may only make async-signal-safe calls.
    std::vector<std::string> arguments = splitCommandLine(parameters);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // "\" is the system's separator in every path handed to the host layer.
    std::string startIn = folder;
    for (char& c : startIn)
        if (c == '\\') c = '/';

    // The middle child exits at once, so the program is re-parented and
    // nobody has to wait for it; its own session keeps it out of our
    // terminal's signals.
    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // Not started at all rather than started in the wrong folder.
            if (!startIn.empty() && ::chdir(startIn.c_str()) != 0) ::_exit(127);
            ::execve(executable.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace dromlet::host
