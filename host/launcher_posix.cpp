// Starting a program on POSIX: looked up on PATH, given its arguments split
// the way a Windows program would split them, started in its folder and left
// to run on its own; a start that fails is reported with its reason.

#include "host/launcher.h"

#include "host/command_line.h"
#include "host/io_error.h"
#include "host/posix_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dromlet::host {
namespace {

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The program's path as a shell's search would find it. Like a shell, a
// name found only as files that may not be run fails with EACCES; one not
// found at all with ENOENT.
std::string findOnPath(const std::string& program)
{
    int failure = ENOENT;
    const auto usable = [&failure](const std::string& candidate) {
        if (!isRegularFile(candidate)) return false;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        failure = EACCES;
        return false;
    };
    if (program.find('/') != std::string::npos) {
        if (usable(program)) return program;
        posix::fail(failure, program);
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        // An empty entry is the current folder, as for the shell.
        std::string candidate = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (candidate.empty()) candidate.push_back('.');
        candidate.append(1, '/').append(program);
        if (usable(candidate)) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // A bare name: the missing file is the program itself, never a folder.
    if (failure == ENOENT) throw IoError(kErrFileNotFound);
    posix::fail(failure, program);
}

// The program runs from another folder: a path relative to ours must not
// change its meaning.
std::string absolute(const std::string& path)
{
    if (path.front() == '/') return path;
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) posix::fail(errno, path);
    return std::string(here) + "/" + path;
}

// What the started process reports through the pipe when it cannot become
// the program; a successful exec closes the pipe without a word.
struct StartFailure {
    enum Step : int { folder, program, fork } step;
    int err;
};

void writeFailure(int pipe, StartFailure::Step step, int err)
{
    const StartFailure failure{step, err};
    // A pipe takes this little at once; nothing is left to do if it fails.
    [[maybe_unused]] const ssize_t written = ::write(pipe, &failure, sizeof failure);
}

// Blocks until the writers have closed the pipe or one has reported.
bool readFailure(int pipe, StartFailure& failure)
{
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&failure);
    while (got < sizeof failure) {
        const ssize_t n = ::read(pipe, bytes + got, sizeof failure - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got == sizeof failure;
}

void closeBoth(const int (&ends)[2])
{
    ::close(ends[0]);
    ::close(ends[1]);
}

} // namespace

void openProgram(const std::string& program, const std::string& parameters, const std::string& folder)
{
    const std::string executable = absolute(findOnPath(program));

    // Everything the child needs is built before fork(): between fork() and
    // exec() a threaded process may only make async-signal-safe calls.
    std::vector<std::string> arguments = splitCommandLine(parameters);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Closed on exec: the read below ends as soon as the program runs, or
    // brings the reason it could not.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) posix::fail(errno, executable);

    // The middle child exits at once, so the program is re-parented and
    // nobody has to wait for it; its own session keeps it out of our
    // terminal's signals.
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        closeBoth(report);
        posix::fail(err, executable);
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            posix::restoreStartingFileLimit();
            if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
                writeFailure(report[1], StartFailure::folder, errno);
            } else {
                ::execve(executable.c_str(), argv.data(), environ);
                writeFailure(report[1], StartFailure::program, errno);
            }
            ::_exit(127);
        }
        if (grandchild < 0) writeFailure(report[1], StartFailure::fork, errno);
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    StartFailure failure{};
    const bool failed = readFailure(report[0], failure);
    ::close(report[0]);
    if (!failed) return;
    if (failure.step == StartFailure::folder) {
        // The folder's own name decides between a missing file and a
        // missing folder on the way.
        std::string name = folder;
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        posix::fail(failure.err, name);
    }
    posix::fail(failure.err, executable);
}

} // namespace dromlet::host
