#pragma once

// What the engine's long operations (scan, pack, unpack, list, verify) tell
// their front end, and how it lets them know to stop. The engine knows no
// window: the front end hands in its message box and its way of letting
// pending messages through.
//
// A failure the engine detects itself (a short read or write, a damaged
// container, a member too large) ends the operation with a message and the
// result Outcome::Stopped. Every other input/output failure throws
// host::IoError; files are closed on every way out.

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

} // namespace dromlet
