#pragma once

// The look an unpack takes before it writes anything: at every member's
// target in the destination folder, reading the records only, never their
// data. What would stop the unpack half-way (a read-only file, a folder or a
// file in the way, a name that is refused) stops it here, before the first
// byte, naming every such target; the files that would be replaced though
// they were changed after the container was made are found here too, so the
// window can ask before they are.

#include "container/feedback.h"
#include "container/result.h"
#include "host/target_look.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace dromlet {

// Tells, by the name its stored `FileName` stands for, whether a member is
// to be unpacked (see UnpackFile).
using MemberChoice = std::function<bool(const std::string& fileName)>;

// What an unpack does with a file that holds a member's name already.
enum class ExistingFiles {
    Replace,    // writes the member over it
    KeepOld,    // keeps it, and the member is an error (fir --keep-old-files)
    SkipOld,    // keeps it, and that is no error (fir --skip-old-files)
    KeepNewer,  // keeps it where it was changed after the container was made (fir --keep-newer-files)
};

// An existing file the unpack would replace.
struct ReplacedFile {
    std::string name;          // the member's name
    host::FileTime modified;   // the file's last modification
};

struct TargetsLook {
    // Done; Interrupted when the stop was asked for; Failed with the first
    // target that would stop the unpack, and in Result::others every further
    // one, in container order, each once. Damage in the records ends the
    // look where it is found, Done with what came before: the unpack meets
    // it in its turn, as it always has.
    Result result;
    // The failure is targets that would stop the unpack (not the container
    // failing to be read).
    bool targetsStop = false;
    // The files the unpack would replace that were changed after the
    // container was (their modification time is later than its), newest
    // first.
    std::vector<ReplacedFile> newer;
    // The members kept as their files are (host::hostLandingKey of the
    // name), with the ExistingFiles chosen.
    std::unordered_set<std::string> kept;
    // The records whose members `chosen` passed over, by their offsets: it
    // is asked once for each member, by the look.
    std::unordered_set<std::uint64_t> notChosen;
    // The container's last modification, where it could be read.
    std::optional<host::FileTime> containerTime;
};

// Looks at every target an unpack of `container` into `folder` would write,
// with `existing` deciding about existing files and `chosen`, when set,
// choosing the members. Reads the records only. Input/output errors of the
// container come back as a failed result.
TargetsLook lookAtTargets(const std::string& container, const std::string& folder, ExistingFiles existing,
                          const MemberChoice& chosen, const StopRequest& stop);

} // namespace dromlet
