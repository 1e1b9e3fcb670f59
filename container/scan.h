#pragma once

// The folder scan: the names of a folder's files, as the packer takes them.

#include "container/feedback.h"
#include "container/file_list.h"
#include "container/result.h"

#include <string>

namespace dromlet {

// Appends the names found under `folder` (which ends in the host's
// separator) to `list`, in listing order, descending into subfolders whose
// names do not begin with "." at the point where they are listed. A folder
// that cannot be listed adds nothing; a subfolder that stops the listing (a
// loop of links, one that cannot be listed) fails with its input/output
// error. Between entries it asks whether to stop, and ends Interrupted when
// told to.
Result ScanDir(const std::string& folder, FileList& list, const Feedback& feedback);

// `folder` with `separator` appended, unless its last byte is one already:
// the folder text a pack scans. Only the last byte is looked at, so a text
// ending in a blank gets the separator behind the blank.
std::string endingInSeparator(const std::string& folder, char separator);

// Clears `list` and scans `folder` into it as a pack does: ending in the
// host's separator (feedback.scanning is told that text first). Returns the
// scanned folder text, which the packer takes the rows from. For the
// engine's own pipelines, inside their boundary (io_boundary.h): a folder
// that cannot be listed throws its host::IoError.
std::string scanForPack(const std::string& folder, FileList& list, const Feedback& feedback);

} // namespace dromlet
