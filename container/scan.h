#pragma once

// The folder scan: the files of a folder tree, as the packer takes them.

#include "container/feedback.h"
#include "container/file_list.h"
#include "container/result.h"

#include <string>

namespace dromlet {

// Appends the rows of the tree under `folder` (which ends in the host's
// separator) to `list`, in listing order: first the folder's ".." (a ".."
// stands in for it at the root of a drive, which lists none), then each file by
// its path relative to `folder`, steps joined by "\". Every subfolder, a
// hidden one too, is descended into where it is listed and adds no row of
// its own; "." and ".." of a subfolder add none either, nor does a
// temporary file of a replacement (host::isTemporaryFileName). A link to a folder
// is followed, unless it leads back to a folder on the way down from
// `folder` (a loop). feedback.emptyFolder is told each subfolder that holds
// nothing.
//
// A folder that cannot be listed adds nothing. A subfolder that cannot be
// listed, a loop (a link leading back to a folder on its way down) and, on
// POSIX, an entry whose name holds "\" (as a row it would read as a path)
// add no rows and are problems of the tree (pack_problem.h): the scan goes
// on, and ends Failed with all of them. Between entries it asks whether to
// stop, and ends Interrupted when told to.
Result ScanDir(const std::string& folder, FileList& list, const Feedback& feedback);

// `folder` with `separator` appended, unless its last byte is one already:
// the folder text a pack scans. Only the last byte is looked at, so a text
// ending in a blank gets the separator behind the blank.
std::string endingInSeparator(const std::string& folder, char separator);

// Clears `list` and scans `folder` into it as a pack does: ending in the
// host's separator (feedback.scanning is told that text first), which
// `scanned` is set to: the packer takes the rows from there. Ends as ScanDir
// does, except that the problems of the tree are appended to `problems`
// (the scan itself ends Done), and a folder that cannot be listed is not
// taken as an empty one: it throws its host::IoError. For the engine's own
// pipelines, inside their boundary (io_boundary.h).
Result scanForPack(const std::string& folder, FileList& list, const Feedback& feedback, std::string& scanned,
                   PackProblems& problems);

} // namespace dromlet
