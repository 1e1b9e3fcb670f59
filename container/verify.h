#pragma once

// Checks of a container that write nothing: whether it would unpack whole,
// and whether a pack of a folder now would write exactly its bytes. The
// findings go to a callback, in the order they are found; the front end
// words them.

#include "container/feedback.h"
#include "container/pack_problem.h"
#include "container/result.h"
#include "host/path_safety.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dromlet {

struct VerifyFinding {
    enum class Kind {
        // Unpacking would stop here with `message` (messages::kDamaged: the
        // file ends inside the record at `offset`, or its size is negative;
        // messages::kReadError: the data of the record at `offset`, member
        // `name`, run past the end of the file or cannot be read whole).
        Damaged,
        // Unpacking would refuse the member `name` for `refusal`; with
        // `windowsOnly`, only the Windows rules refuse it.
        RefusedName,
        // The member `name` needs a folder where the record at
        // `earlierOffset` wrote a file (`x`, then `x\y`), or its file where
        // the path of the record at `earlierOffset` made a folder (`x\y`,
        // then `x`), as Windows or this host compares names: unpacking into
        // an empty folder would stop here.
        NeedsFolder,
        // The member `name` lands in the file that the record at
        // `earlierOffset` wrote: the same name, or one that Windows or this
        // host takes as the same (`earlierName`, where it differs). Unpacking
        // keeps the later one. With `windowsOnly`, only Windows takes them as
        // one.
        WrittenTwice,
        // A pack of the folder would stop at a member with `message`, before
        // writing any container.
        PackStops,
        // Against a folder, member by member (matched by stored FileName):
        Changed,          // the data differ (their size or their bytes)
        RecordDiffers,    // the same data under other record bytes
        OnlyInContainer,  // no file of the folder is stored under `name`
        OnlyInFolder,     // the pack would store `name`, the container does not hold it
        OrderDiffers,     // the members both hold come in another order
    };

    Kind kind = Kind::Damaged;
    // The stored FileName the finding concerns, as it is shown
    // (host::shownStoredName); empty where there is none.
    std::string name;
    // The offset of the record in the container, where there is one.
    std::uint64_t offset = 0;
    bool hasOffset = false;
    std::string message;
    std::uint64_t earlierOffset = 0;  // WrittenTwice, NeedsFolder: the earlier record in the way
    std::string earlierName;          // WrittenTwice: the earlier record's name, where it differs
    host::NameRefusal refusal = host::NameRefusal::Empty;
    bool windowsOnly = false;
    // PackStops at a problem of the folder's tree: the problem, whose words
    // in the catalogue's keys are `message`.
    std::optional<PackProblem> problem;
};

using VerifyFindings = std::function<void(const VerifyFinding&)>;

struct VerifySummary {
    // Done once the check has its answer (damage is a finding, not a
    // failure), Interrupted when asked to stop, Failed at an input/output
    // error; the counts below then cover what was read before.
    Result result;
    std::uint64_t members = 0;        // records unpacking makes a file of, up to any damage
    std::uint64_t bytes = 0;          // their data
    bool wouldUnpack = true;          // no damage, no refused name, each member a file of its own
    bool sameAsPack = true;           // against a folder: a pack would write the same bytes
};

// Reads every record of `container` and its data as unpacking does, and
// writes nothing. Reports damage where unpacking would stop on it, every
// name that unpacking would refuse (by this host's rules, and by the Windows
// rules on every host, since a container is made to be handed on), every
// path that needs a folder where an earlier member wrote a file or the
// other way round, and every member that lands in a file an earlier one
// wrote (compared as this host and as Windows compare names). So
// wouldUnpack is true exactly when an unpack into an empty folder, here or
// on Windows, writes every member as a file of its own. An input/output
// failure ends it Failed with its code. feedback.total and feedback.progress
// count the container's bytes; feedback.stopRequested is asked between
// records and pieces.
VerifySummary verifyContainer(const std::string& container, const Feedback& feedback,
                              const VerifyFindings& findings);

// As verifyContainer, and answers whether a pack of `folder` into
// `container` now would write exactly the container's bytes: `folder` is
// scanned as a pack scans it (the whole tree), its files are opened inside it
// by their relative paths, the container's own entry is passed over, and each file's expected
// record is filled, and the pack's stops found, by the packer's own rules
// (PackRecords); each record is then compared, with its data piece by piece,
// against the record stored under the same FileName. Each file and the
// container's data are read once, in pieces; memory grows with the number of
// members only. A file that cannot be opened, or whatever stops the scan (a
// folder that cannot be listed, a loop of links, a name holding "\") ends it
// Failed as the pack would fail.
// sameAsPack ignores the names that only the Windows rules refuse: a pack on
// this host stores them just the same.
VerifySummary verifyAgainstFolder(const std::string& container, const std::string& folder,
                                  const Feedback& feedback, const VerifyFindings& findings);

} // namespace dromlet
