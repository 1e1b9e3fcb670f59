#include "host/target_look.h"

#include "host/io_error.h"
#include "host/member_steps.h"
#include "host/posix_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace dromlet::host {
namespace {

FileTime timeOf(const struct timespec& at)
{
    return static_cast<FileTime>(at.tv_sec) * 1000000000 + at.tv_nsec;
}

bool refusesWriting(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

} // namespace

MemberTarget lookAtMember(const std::string& folder, const std::string& name)
{
    MemberTarget target;
    const std::vector<std::string> steps = detail::memberSteps(std::string_view(name));
    // Named as the writer names them: the steps that lead somewhere, joined
    // by "/".
    std::string walked;
    const auto pathOf = [&](const std::string& step) { return folder + "/" + (walked.empty() ? step : walked + "/" + step); };
    std::string member = folder + "/";
    {
        std::string joined;
        for (const std::string& step : steps) {
            if (step.empty() || step == ".") continue;
            if (!joined.empty()) joined += '/';
            joined += step;
        }
        member += joined;
    }
    struct stat st {};
    // The folder itself may be a link; a missing one holds nothing yet.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return target;
    // The folder a new file or folder would be made in.
    std::string madeIn = folder;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const std::string& step = steps[i];
        if (step.empty() || step == ".") continue;
        const std::string path = pathOf(step);
        if (::lstat(path.c_str(), &st) != 0) {
            // Made on the way by the writer: only whether it may be made is
            // left to look at.
            if (errno == ENOENT && ::faccessat(AT_FDCWD, madeIn.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && refusesWriting(errno))
                target.refusal = IoError(kErrAccessDenied).concerning(path);
            return target;
        }
        if (S_ISLNK(st.st_mode)) {
            target.refusal = IoError(kErrAccessDenied).concerning(path);
            return target;
        }
        if (!S_ISDIR(st.st_mode)) {
            target.refusal = IoError(kErrNotAFolder).concerning(member);
            return target;
        }
        if (!walked.empty()) walked += '/';
        walked += step;
        madeIn = path;
    }
    const std::string& last = steps.back();
    const std::string path = pathOf(last);
    if (::lstat(path.c_str(), &st) != 0) {
        // The new file's temporary one is made beside it.
        if (errno == ENOENT && ::faccessat(AT_FDCWD, madeIn.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && refusesWriting(errno))
            target.refusal = IoError(kErrAccessDenied).concerning(path);
        return target;
    }
    if (S_ISDIR(st.st_mode)) {
        target.refusal = IoError(kErrAccessDenied).concerning(path);
        return target;
    }
    target.exists = true;
    target.modified = timeOf(st.st_mtim);
    // A link is replaced itself; a file only when it is a regular one this
    // user may write, in a folder where its replacement can be made.
    if (S_ISLNK(st.st_mode)) return target;
    if (!S_ISREG(st.st_mode) || posix::readOnly(st) ||
        (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && refusesWriting(errno)) ||
        (::faccessat(AT_FDCWD, madeIn.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && refusesWriting(errno)))
        target.refusal = IoError(kErrAccessDenied).concerning(path);
    return target;
}

std::optional<FileTime> modificationTime(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return timeOf(st.st_mtim);
}

void setModificationTime(File& file, FileTime time) noexcept
{
    auto* posix = dynamic_cast<posix::PosixFile*>(&file);
    if (!posix) return;
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(time / 1000000000);
    times[1].tv_nsec = static_cast<long>(time % 1000000000);
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        --times[1].tv_sec;
    }
    (void)::futimens(posix->descriptor(), times);
}

} // namespace dromlet::host
