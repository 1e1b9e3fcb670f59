#pragma once

// The unpacker: a container's members written back as files. The container
// format, and what the unpacker refuses, is described in FORMAT.md.

#include "container/feedback.h"
#include "container/result.h"

#include <functional>
#include <string>

namespace dromlet {

// Tells, by its stored `FileName`, whether a member is to be unpacked.
using MemberChoice = std::function<bool(const std::string& fileName)>;

// Recreates each member of `container` (opened for reading only), every
// record but the signature, as folder + separator + its name (an empty member
// as an empty file). No step of the name is taken
// through a link inside the folder. With `chosen`, only the members it
// chooses are written, with the same rules; the others are passed over, their
// names unchecked, and the container is still read to its end. Done comes
// with the success message; a damaged container or a short read or write
// fails with its message, a name unpacking refuses with "Invalid filename"
// naming the file it would have been, any other input/output failure with
// its code.
Result UnpackFile(const std::string& container, const std::string& folder, const Feedback& feedback,
                  const MemberChoice& chosen = {});

} // namespace dromlet
