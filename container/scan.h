#pragma once

// The folder scan: the names of a folder's files, as the packer takes them.

#include "container/feedback.h"
#include "container/file_list.h"

#include <string>

namespace dromlet {

// Appends the names found under `folder` (which ends in the host's
// separator) to `list`, in listing order, descending into subfolders whose
// names do not begin with "." at the point where they are listed. A folder that cannot be listed
// adds nothing.
// Between entries it asks whether to stop, and stops early when told to.
void ScanDir(const std::string& folder, FileList& list, const Feedback& feedback);

// `folder` with `separator` appended, unless its last byte is one already:
// the folder text a pack scans. Only the last byte is looked at, so a text
// ending in a blank gets the separator behind the blank.
std::string endingInSeparator(const std::string& folder, char separator);

// Clears `list` and scans `folder` into it as a pack does: ending in the
// host's separator (feedback.scanning is told that text first). A folder
// that cannot be listed throws its host::IoError. Returns the scanned folder
// text, which the packer takes the rows from.
std::string scanForPack(const std::string& folder, FileList& list, const Feedback& feedback);

} // namespace dromlet
