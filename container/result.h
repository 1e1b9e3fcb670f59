#pragma once

// How an engine operation ended and the message that goes with it. The
// engine only reports: the front end decides how to tell it (a message box
// in the window, a line on standard output or standard error in fir). Every
// file the operation opened is closed by the time it returns.

#include <string>
#include <utility>

namespace dromlet {

enum class Outcome {
    Done,         // the work is complete
    Failed,       // stopped at a failure the engine detected itself
    Interrupted,  // the front end asked to stop
};

struct Result {
    Outcome outcome = Outcome::Done;
    // Done: the success message, empty where the work has none (a listing).
    // Failed: what went wrong. Interrupted: empty.
    std::string message;

    static Result done(std::string message = {}) { return {Outcome::Done, std::move(message)}; }
    static Result failed(std::string message) { return {Outcome::Failed, std::move(message)}; }
    static Result interrupted() { return {Outcome::Interrupted, {}}; }

    friend bool operator==(const Result&, const Result&) = default;
};

} // namespace dromlet
