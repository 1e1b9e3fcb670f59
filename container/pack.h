#pragma once

// The packer: a container written from a folder's listed files. The
// container format is described in FORMAT.md.

#include "container/feedback.h"
#include "container/file_list.h"
#include "container/result.h"

#include <string>

namespace dromlet {

// Writes the container `container` from rows 1 to count - 1 of `list`, each
// taken as a file in `folder` (which ends in its separator), opened for reading
// only, by its entry name inside the folder. The container takes its name
// only when complete: a pack that ends any other way leaves no container and
// the earlier one as it was. The row that is the container's own entry is
// passed over (another name of the same file is packed). Before anything is
// written, a name holding "\" fails with "Invalid filename" naming the
// file, and a name too long for `FileName` or two names Windows takes as one
// fail the pack with their message; an input/output failure fails it with
// its code. Done comes with the success message.
Result PackFiles(const std::string& folder, const std::string& container, const FileList& list,
                 const Feedback& feedback);

} // namespace dromlet
