#pragma once

// The unpacker: a container's members written back as files. The container
// format, and what the unpacker refuses, is described in FORMAT.md.

#include "container/feedback.h"
#include "container/result.h"
#include "container/unpack_targets.h"

#include <functional>
#include <string>

namespace dromlet {

// Recreates each member of `container` (opened for reading only), every
// record but the signature, as folder + separator + the path its stored
// `FileName` stands for (host::readStoredName; an empty
// member as an empty file). `folder` is made, with its missing parents, at
// the first member that makes a file, and so are the member's missing
// folders inside it; no step of a path is taken through a link inside the
// folder. With `chosen` (a name holding a byte its code page does not
// define as host::shownStoredName shows it), only the members it chooses
// are written, with the same rules; the others are passed over, their names
// unchecked, and the container is still read to its end. `existing` decides
// about files that hold a member's name already; a member whose file is kept
// is passed over, told to feedback.kept. Each file written takes the
// container's modification time, so that a later look tells the user's
// changes from what an unpack wrote.
//
// Before anything is written, every target is looked at (lookAtTargets):
// whatever would stop the unpack at a member (a name unpacking refuses, one
// holding a byte its code page does not define too, with "Invalid filename";
// a member whose path needs a folder where a file is or an earlier member
// writes one, `x` then `x\y`, with "A file stands in the way of a folder";
// a folder where its file goes; a read-only file) fails it then, naming the
// first such target and, in Result::others, every other one; nothing is
// written. Done comes with the success message; a damaged container or a
// short read or write fails with its message, once the members before it
// are written; any other input/output failure with its code.
//
// Small members are written on worker threads (workers.h tells how many)
// while the container is read on, and take their names in container order,
// each once every member before it has its name; the feedback and the stop
// request stay on the calling thread. Whichever way the unpack ends, it
// tells and leaves exactly what it would on the calling thread alone: the
// members before the one it ended at, no file of that one or a later one, no
// folder made for them, no temporary file.
Result UnpackFile(const std::string& container, const std::string& folder, const Feedback& feedback,
                  const MemberChoice& chosen = {}, ExistingFiles existing = ExistingFiles::Replace);

} // namespace dromlet
