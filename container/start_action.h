#pragma once

// The start action of each mode, as the window's start button and `fir` run
// it: the blank test, the folder text made to end in its separator for
// packing, the scan, then the packer or the unpacker. Both front ends call these, so they
// write the same bytes for the same folder.

#include "container/feedback.h"
#include "container/file_list.h"
#include "container/pack.h"
#include "container/result.h"
#include "container/unpack.h"

#include <string>
#include <string_view>

namespace dromlet {

// True when nothing is left once every byte of value 0 to 32 (blanks and
// control characters) is trimmed from both ends.
bool isBlank(std::string_view text);

// Clears `list`, scans `folder` (with the host's separator appended when it
// does not end in one; feedback.scanning is told the text first) into it
// and packs the rows into `container`. A folder that cannot be listed
// (missing, not a folder, not readable), a subfolder that cannot be, or
// a problem of the tree, the scan's and the packer's alike (see ScanDir and
// PackFiles), fails the pack before anything is written, with every problem
// found. With `dryRun`, nothing is written at all: see PackFiles. Does
// nothing, and ends Outcome::Blank, when either text is blank.
Result packFolder(const std::string& container, const std::string& folder, FileList& list, const Feedback& feedback,
                  PackSize* dryRun = nullptr);

// Unpacks `container` into `folder`, taken as it stands; with `chosen`, only
// the members it chooses, and `existing` deciding about files already there
// (see UnpackFile). Does nothing, and ends Outcome::Blank, when either text
// is blank.
Result unpackFolder(const std::string& container, const std::string& folder, const Feedback& feedback,
                    const MemberChoice& chosen = {}, ExistingFiles existing = ExistingFiles::Replace);

} // namespace dromlet
