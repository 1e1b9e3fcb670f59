#pragma once

// A look, before anything is written, at what an unpack's members would meet
// in their destination folder, and the times that tell the user's newer
// work from files an earlier unpack wrote. Looks only: nothing is opened for
// writing or made. What is seen may change before the write; the write
// keeps its own checks (file_system.h).

#include "host/file_system.h"
#include "host/io_error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dromlet::host {

// A point in time: nanoseconds since 1970-01-01 UTC.
using FileTime = std::int64_t;

// What the file for one member would meet.
struct MemberTarget {
    // A file holds the member's name already (on POSIX a link there too,
    // which would be replaced itself).
    bool exists = false;
    // Its last modification, where it exists.
    FileTime modified = 0;
    // The error writing the member would stop at, naming what it concerns:
    // "File access denied" for a read-only file (on Windows a hidden or
    // system one too), a file this user may not write, a folder where the
    // file goes, or a link on the way; "A file stands in the way of a
    // folder" (kErrNotAFolder) naming the member's path; "Invalid filename"
    // for a path Windows would refuse.
    std::optional<IoError> refusal;
};

// Looks at the member `name` ("\" and "/" separate its steps) inside the
// folder `folder` (a host path, which may be missing: then nothing is
// there), stepping through no link inside it, as Folder::createReplacement
// would walk it. Never throws.
MemberTarget lookAtMember(const std::string& folder, const std::string& name);

// The last modification of the file at `path`, a link followed; nothing
// when it cannot be looked at. Never throws.
std::optional<FileTime> modificationTime(const std::string& path);

// Sets the last modification of `file`, a file of this host's backend
// opened for writing (a Replacement's file), to `time`, keeping its last
// access. Unlike the file's other calls it reports no error: a file whose
// time cannot be set keeps the time of its writing.
void setModificationTime(File& file, FileTime time) noexcept;

} // namespace dromlet::host
