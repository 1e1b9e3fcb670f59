#pragma once

// The packer: a container written from a folder's listed files. The
// container format is described in FORMAT.md.

#include "container/feedback.h"
#include "container/file_list.h"
#include "container/result.h"

#include <string>

namespace dromlet {

// Writes the container `container` from rows 1 to count - 1 of `list`, each
// a file's path relative to `folder` (which ends in its separator), steps
// joined by "\", opened for reading only inside the folder. The container
// takes its name only when complete: a pack that ends any other way leaves
// no container and the earlier one as it was. The row that is the
// container's own entry, wherever in the tree, is passed over (another name
// of the same file is packed). Before anything is written, every problem of
// the rows (PackRecords), after those in `found` (the scan's), fails the
// pack with all of them (Result::problems); an input/output failure fails it
// with its code. A member is stored as one version: one whose size or times
// (as its open file gives them) differ once its bytes were copied from what
// they were when it was opened, or that ends before its size, fails the pack
// with messages::fileChanged naming its row. Done comes with the success
// message.
//
// With `dryRun`, the pack ends once it has looked, before the container is
// made: Done without a message where it would go on, with what the
// container would hold in *dryRun.
struct PackSize {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};
Result PackFiles(const std::string& folder, const std::string& container, const FileList& list,
                 const Feedback& feedback, const PackProblems& found = {}, PackSize* dryRun = nullptr);

} // namespace dromlet
