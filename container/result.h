#pragma once

// How an engine operation ended. The engine only reports: the front end
// decides how to tell it (a message box or the error box in the window, a
// line on standard output or standard error in fir), with the words
// resultText gives. Every file the operation opened is closed by the time it
// returns.

#include "container/pack_problem.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dromlet {

namespace host {
class IoError;
}

enum class Outcome {
    Done,         // the work is complete
    Failed,       // stopped at a failure: the engine's own finding, or an input/output error
    Interrupted,  // the front end asked to stop
    Blank,        // nothing was done: a text it needs was blank
};

struct Result {
    Outcome outcome = Outcome::Done;
    // Done: the success message, empty where the work has none (a listing).
    // Failed at a finding of the engine's own: what went wrong. Empty
    // otherwise.
    std::string message;
    // Failed at an input/output error: its Windows code (io_error.h), whether
    // it is the system's own number without a counterpart there, and the
    // file or folder it concerns (empty when none is known). 0 otherwise.
    int ioError = 0;
    bool systemNumber = false;
    std::string path;
    // Failed before anything was written, at more than one thing that would
    // have stopped the work: the others after this one, each failed with its
    // own error and path, in the order the work would have met them.
    std::vector<Result> others;
    // Failed at a finding of the engine's own about one file (a short write,
    // a member that shrank): `path` names that file (the one being written,
    // or the member read), and `cause` is what cut a write short when the
    // system told (host::kErrDiskFull), 0 otherwise.
    int cause = 0;
    // Failed at damage of the container (messages::kDamaged,
    // messages::kReadError): the offset of the record where it begins, and
    // that record's FileName as it is shown, where the record is whole.
    bool damaged = false;
    std::uint64_t offset = 0;
    std::string member;
    // Failed at a finding whose words name what it is about themselves (a
    // member that changed while it was packed): told without another subject
    // before them.
    bool namesItsSubject = false;
    // Failed before a pack wrote anything: every problem of the tree, in the
    // order of the pack's list (the scan's first). Empty otherwise.
    PackProblems problems;

    static Result done(std::string message = {}) { return of(Outcome::Done, std::move(message)); }
    static Result failed(std::string message) { return of(Outcome::Failed, std::move(message)); }
    static Result interrupted() { return of(Outcome::Interrupted); }
    static Result blank() { return of(Outcome::Blank); }
    // The failure an input/output error ends the work with.
    static Result failed(const host::IoError& error);
    // The failure of a pack that found problems before writing anything.
    static Result failed(PackProblems problems)
    {
        Result result = of(Outcome::Failed);
        result.problems = std::move(problems);
        return result;
    }

    // The failure `message` about the file `path`.
    static Result failedAt(std::string message, std::string path, int cause = 0)
    {
        Result result = of(Outcome::Failed, std::move(message));
        result.path = std::move(path);
        result.cause = cause;
        return result;
    }
    // The failure `message`, which names what it is about itself.
    static Result failedNaming(std::string message)
    {
        Result result = of(Outcome::Failed, std::move(message));
        result.namesItsSubject = true;
        return result;
    }
    // A write into the file `path` that came back short, with what cut it
    // short (host::shortWriteCause).
    static Result writeFailed(std::string path);

    // Whether the work ended at an input/output error.
    bool isIoError() const { return outcome == Outcome::Failed && ioError != 0; }

    friend bool operator==(const Result&, const Result&) = default;

private:
    static Result of(Outcome outcome, std::string message = {})
    {
        Result result;
        result.outcome = outcome;
        result.message = std::move(message);
        return result;
    }
};

// The words of a result, as the front ends show it, in the chosen language:
// the success message, the engine's own failure message, an input/output
// error's text (without its path), the problems of a pack (the first ten,
// each on its own line), or "Stopped." for a stop. Empty for a
// blank start. This is the one place results become words.
std::string resultText(const Result& result);

// One of the engine's messages (messages.h), kept as the described text in a
// result or a verify finding, in the chosen language: a message naming a file
// keeps its name. Any other text comes back as it is.
std::string shownMessage(const std::string& message);

} // namespace dromlet
