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
    Interrupted,  // the front end asked to stop; no message was shown
};

struct Feedback {
    // The modal message box. Required.
    std::function<void(const std::string& text)> message;
    // Lets the front end process pending messages: called between directory
    // entries, between members and between pieces of a member's data, so a
    // front end that pays for each call lets them through only every few
    // milliseconds. Optional.
    std::function<void()> processMessages;
    // Asked right after each processMessages call; true stops the work with
    // Outcome::Interrupted. A pack then leaves no container, an unpack no
    // partial member. Optional.
    std::function<bool()> stopRequested;
    // Told the pack folder, ending in "\", before it is scanned: the window
    // shows it in its folder edit. Optional.
    std::function<void(const std::string& folder)> scanning;
    // Called for each member as it is packed or unpacked. Optional.
    std::function<void(const std::string& name, std::uint64_t size)> member;
    // Called for each member an unpack has written whole, once its file has
    // taken its name; a member it stopped in is not told. Optional.
    std::function<void(const std::string& name)> unpacked;
    // The list row about to be packed. Optional.
    std::function<void(int row)> packing;
    // Called once before the first member, with what `progress` counts up
    // to: the members' sizes for a pack, the container's size for an
    // unpack. Optional.
    std::function<void(std::uint64_t total)> total;
    // Called as the work advances, with the bytes done so far. Optional.
    std::function<void(std::uint64_t bytes)> progress;

    // Lets messages through, then tells whether to stop.
    bool shouldStop() const
    {
        if (processMessages) processMessages();
        return stopRequested && stopRequested();
    }
};

// Appends the names found under `folder` (which ends in "\") to `list`, in
// listing order, descending into subfolders whose names do not begin with
// "." at the point where they are listed. A folder that cannot be listed
// adds nothing.
// Between entries it lets messages through and stops early when asked to.
void ScanDir(const std::string& folder, FileList& list, const Feedback& feedback);

// Writes the container `container` from rows 1 to count - 1 of `list`, each
// taken as a file in `folder` (which ends in its separator), opened for reading
// only, by its entry name inside the folder. The container takes its name
// only when complete: a pack that ends any other way leaves no container and
// the earlier one as it was. The row that is the container's own entry is
// passed over (another name of the same file is packed). Before anything is
// written, a name holding "\" throws "Invalid filename" naming the file, and
// a name too long for `FileName` or two names Windows takes as one stop the
// pack with a message.
Outcome PackFiles(const std::string& folder, const std::string& container, const FileList& list,
                  const Feedback& feedback);

// Tells, by its stored `FileName`, whether a member is to be unpacked.
using MemberChoice = std::function<bool(const std::string& fileName)>;

// Recreates each member of `container` (opened for reading only), every
// record but the signature, as folder + separator + its name (an empty member
// as an empty file). No step of the name is taken
// through a link inside the folder. With `chosen`, only the members it
// chooses are written, with the same rules; the others are passed over, their
// names unchecked, and the container is still read to its end.
Outcome UnpackFile(const std::string& container, const std::string& folder, const Feedback& feedback,
                   const MemberChoice& chosen = {});

} // namespace dromlet
