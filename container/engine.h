#pragma once

// The folder scan, the packer and the unpacker. They know no window: the
// front end hands in its file list, its message box and its way of letting
// pending messages through.
//
// A failure the engine detects itself (a short read or write, a damaged
// container, a member too large) ends the operation with a message and the
// result Outcome::Stopped. Every other input/output failure throws
// host::IoError; files are closed on every way out.

#include "container/file_list.h"

#include <cstdint>
#include <functional>
#include <string>

namespace dromlet {

enum class Outcome {
    Done,     // ended with the success message
    Stopped,  // ended with one of the engine's failure messages
};

struct Feedback {
    // The modal message box. Required.
    std::function<void(const std::string& text)> message;
    // Lets the front end process pending messages; the scan calls it between
    // directory entries. Optional.
    std::function<void()> processMessages;
    // Told the pack folder, ending in "\", before it is scanned: the window
    // shows it in its folder edit. Optional.
    std::function<void(const std::string& folder)> scanning;
    // Called for each member as it is packed or unpacked. Optional.
    std::function<void(const std::string& name, std::uint64_t size)> member;
    // Called as data is copied, with the bytes copied so far. Optional.
    std::function<void(std::uint64_t bytes)> progress;
};

// Appends the names found under `folder` (which ends in "\") to `list`, in
// listing order, descending into subfolders whose names do not begin with
// "." at the point where they are listed. A folder that cannot be listed
// adds nothing.
// feedback.processMessages is called between entries.
void ScanDir(const std::string& folder, FileList& list, const Feedback& feedback);

// Writes the container `container` from rows 1 to count - 1 of `list`, each
// taken as a file in `folder` (which ends in "\").
Outcome PackFiles(const std::string& folder, const std::string& container, const FileList& list,
                  const Feedback& feedback);

// Recreates each member of `container` with a non-zero size as
// folder + "\" + its name.
Outcome UnpackFile(const std::string& container, const std::string& folder, const Feedback& feedback);

} // namespace dromlet
