#pragma once

#include "container/result.h"

#include <cstdint>
#include <functional>
#include <string>

namespace dromlet {

struct RecordInfo {
    std::uint64_t offset = 0;  // of the record in the container
    std::int32_t size = 0;
    std::string kind;
    std::string ident;
    std::string fileName;
    bool signature = false;  // the signature record that begins a container
};

// Reads the records of `container` in file order without touching their data.
// A damaged or short container fails with the same message as unpacking; a
// whole one is done without a message.
Result listRecords(const std::string& container, const std::function<void(const RecordInfo&)>& onRecord);

// The members an unpack of a container would write, read without writing
// anything: what the window lists before the user starts an unpack.
// Calls `onMember` for each member that unpacking `container` would write,
// in order, with the name it would be written under and its size: every
// record but the signature, an empty member too. Only the records are read,
// never the data. The reading ends with
// - Outcome::Done at the end of a whole container;
// - Outcome::Failed where an unpack would stop: at damage, at data running
//   past the end of the file, or at a member whose name unpacking refuses.
//   No message is given: what was read has been passed on;
// - Outcome::Interrupted when `stop`, asked after each record, says so.
// A container that cannot be opened throws its host::IoError.
Outcome listMembers(const std::string& container,
                    const std::function<void(const std::string& name, std::uint64_t size)>& onMember,
                    const std::function<bool()>& stop);


} // namespace dromlet
