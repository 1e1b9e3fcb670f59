#pragma once

// What the engine's long operations (scan, pack, unpack, verify) tell their
// front end while they work, and how it lets them know to stop. The engine
// knows no window: a window runs the work on a thread of its own, and these
// calls come on that thread. How an operation ended comes back as its Result
// (result.h).
//
// A failure the engine detects itself (a short read or write, a damaged
// container, a member too large) ends the operation with Outcome::Failed and
// its message; any other input/output failure with Outcome::Failed and the
// error's code and path. Files are closed on every way out.

#include <cstdint>
#include <functional>
#include <string>

namespace dromlet {

// The stop flag every long operation reads between pieces of its work: true
// ends it with Outcome::Interrupted. Asked often: it should only read a
// flag. An empty one never stops.
using StopRequest = std::function<bool()>;

struct Feedback {
    // Asked between directory entries, between records and between pieces
    // of a member's data. A pack then leaves no container, an unpack no
    // partial member. Optional.
    StopRequest stopRequested;
    // Told the pack folder, ending in the host's separator, before it is
    // scanned: the window then shows its own text of it in its folder edit.
    // Optional.
    std::function<void(const std::string& folder)> scanning;
    // Told, while a pack scans its folder, each folder of the tree with no
    // file anywhere below it (its path relative to the packed folder, steps
    // joined by "\"), once its own folders were told: no record can store
    // it, so it does not come back.
    // Optional.
    std::function<void(const std::string& folder)> emptyFolder;
    // Called for each member as it is packed or unpacked. Optional.
    std::function<void(const std::string& name, std::uint64_t size)> member;
    // Called for each member an unpack has written whole, once its file has
    // taken its name; a member it stopped in is not told. Optional.
    std::function<void(const std::string& name)> unpacked;
    // Called for each member an unpack has written into a file that an
    // earlier member of the same unpack wrote (the same name, or one this
    // host takes as the same): the later one is kept. Optional; the unpack
    // keeps the names it wrote only when it is set.
    std::function<void(const std::string& name)> writtenTwice;
    // Called for each member an unpack passes over because the file of its
    // name is kept as it is (ExistingFiles), with that file's path.
    // Optional.
    std::function<void(const std::string& name, const std::string& path)> kept;
    // The list row about to be packed. Optional.
    std::function<void(int row)> packing;
    // Called once before the first member, with what `progress` counts up
    // to: the members' sizes for a pack, the container's size for an
    // unpack. Optional.
    std::function<void(std::uint64_t total)> total;
    // Called as the work advances, with the bytes done so far. Optional.
    std::function<void(std::uint64_t bytes)> progress;

    // Asked right before each step of the work that shows outside it: a
    // file taking its name (the container, an unpacked member, and with it
    // what the front end is then told of it) and an unpack telling that it
    // is done. It may hold the work there as long as it needs to (a window
    // asking whether to stop does); false ends the work there with
    // Outcome::Interrupted, as a stop does. Optional.
    std::function<bool()> mayCommit;

    // Whether to stop.
    bool shouldStop() const { return stopRequested && stopRequested(); }
    // Whether the next step that shows may be taken.
    bool commitAllowed() const { return !mayCommit || mayCommit(); }
};

} // namespace dromlet
