#pragma once

// The unpacker: a container's members written back as files. The container
// format, and what the unpacker refuses, is described in FORMAT.md.

#include "container/feedback.h"
#include "container/result.h"

#include <functional>
#include <string>

namespace dromlet {

// Tells, by the name its stored `FileName` stands for (host::readStoredName;
// one holding a byte its code page does not define as host::shownStoredName
// shows it), whether a member is to be unpacked.
using MemberChoice = std::function<bool(const std::string& fileName)>;

// Recreates each member of `container` (opened for reading only), every
// record but the signature, as folder + separator + the path its stored
// `FileName` stands for (host::readStoredName; an empty
// member as an empty file). `folder` is made, with its missing parents, at
// the first member that makes a file, and so are the member's missing
// folders inside it; no step of a path is taken through a link inside the
// folder. A member whose path needs a folder where an earlier one wrote a
// file (`x`, then `x\y`) stops the unpack with "A file stands in the way of
// a folder" naming it. With `chosen`, only the members it chooses are
// written, with the same rules; the others are passed over, their names
// unchecked, and the container is still read to its end. Done comes with the
// success message; a damaged container or a short read or write fails with
// its message, a name unpacking refuses (one holding a byte its code page
// does not define too) with "Invalid filename" naming the
// file it would have been, any other input/output failure with its code.
//
// Small members are written on worker threads (workers.h tells how many)
// while the container is read on, and take their names in container order,
// each once every member before it has its name; the feedback and the stop
// request stay on the calling thread. Whichever way the unpack ends, it
// tells and leaves exactly what it would on the calling thread alone: the
// members before the one it ended at, no file of that one or a later one, no
// folder made for them, no temporary file.
Result UnpackFile(const std::string& container, const std::string& folder, const Feedback& feedback,
                  const MemberChoice& chosen = {});

} // namespace dromlet
