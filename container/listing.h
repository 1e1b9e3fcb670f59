#pragma once

// What a container holds, read without touching the members' data.

#include "container/feedback.h"
#include "container/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dromlet {

struct RecordInfo {
    std::uint64_t offset = 0;  // of the record in the container
    std::int32_t size = 0;
    std::string kind;
    // The texts as the record stores them: the names are shown as
    // host::shownStoredName reads them.
    std::string ident;
    std::string fileName;
    bool signature = false;  // the signature record that begins a container

    // `kind` and `ident` as they are read and shown: a field a long UTF-8
    // name filled to its end, cutting its last character, without that
    // character (host::withoutCutCharacter).
    std::string_view kindRead() const;
    std::string_view identRead() const;
};

// Calls `onRecord` for each record of `container`, in file order. A damaged
// or short container fails with the same message as unpacking, after the
// records before the damage; a whole one is done without a message. `stop`
// is asked before each record is passed on. A container that cannot be
// opened fails with its input/output error.
Result listRecords(const std::string& container, const std::function<void(const RecordInfo&)>& onRecord,
                   const StopRequest& stop = {});

// The members an unpack of a container would write, read without writing
// anything: what the window lists before the user starts an unpack.
// Calls `onMember` for each member that unpacking `container` would write,
// in order, with the name it would be written under (the stored name read
// by host::readStoredName) and its size: every
// record but the signature, an empty member too. The reading ends with
// - Outcome::Done, without a message, at the end of a whole container;
// - Outcome::Failed where an unpack would stop: at damage or data running
//   past the end of the file with unpacking's message, at a member whose
//   name unpacking refuses, or one holding a byte its code page does not
//   define, with "Invalid filename" naming the member. What
//   was read before has been passed on;
// - Outcome::Interrupted when `stop`, asked before each record is passed
//   on, says so.
// A container that cannot be opened fails with its input/output error.
// Whether the file `container` begins with the signature record: a file
// that does not is no container, whatever its records read as. False too
// where it cannot be read. Never throws.
bool beginsWithSignature(const std::string& container);

Result listMembers(const std::string& container,
                   const std::function<void(const std::string& name, std::uint64_t size)>& onMember,
                   const StopRequest& stop);

} // namespace dromlet
