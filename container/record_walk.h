#pragma once

// The one walk through the records of a container, as unpacking reads them:
// the unpacker, the two listings and verify all go through it, so they stop
// at the same record for the same reason with the same message.

#include "container/feedback.h"
#include "container/fir_entry_header.h"
#include "container/record_reader.h"
#include "container/result.h"
#include "host/file_system.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace dromlet {

// The record the walk is at, whose data lie wholly inside the file.
struct WalkedRecord {
    const FirEntryHeader& header;
    std::uint64_t offset;  // of the record in the container
    std::uint64_t size;    // of its data
    // Where the data are taken from (RecordReader::takeData, then the file).
    RecordReader& reader;
    // Set by a visitor that took the data, or read into them before ending
    // the walk; the walk passes over them otherwise.
    bool dataTaken = false;
};

// What the caller does with each record: Done goes on to the next record,
// any other result ends the walk with it.
using RecordVisitor = std::function<Result(WalkedRecord&)>;

// How a walk ended.
struct WalkEnd {
    // Done at the end of a whole container; Failed with unpacking's message
    // at damage (messages::kDamaged: the file ends inside a record, or a size
    // is negative; messages::kReadError: the data run past the end of the
    // file); Interrupted when the stop was asked for; else what the visitor
    // ended it with.
    Result result;
    // Damage ended the walk at the record at `offset`; `name` is its
    // FileName, as it is shown (host::shownStoredName), where the record
    // itself is whole.
    bool damaged = false;
    std::uint64_t offset = 0;
    std::string name;
};

// Reads the records of `container` from where it stands, in file order,
// through `readAhead` (which may be empty: then record by record). After each
// record is read, `stop` is asked first (an empty one never stops), then the
// record goes to `visit`.
WalkEnd walkRecords(host::File& container, std::span<char> readAhead, const StopRequest& stop,
                    const RecordVisitor& visit);

} // namespace dromlet
