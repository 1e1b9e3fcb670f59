#pragma once

#include "container/fir_entry_header.h"
#include "host/file_system.h"

#include <cstdint>

namespace dromlet {

// Walks the records of a container. Trusts no field: a size is checked
// against what is left of the file before anything is done with it.
class RecordReader {
public:
    enum class Status {
        Record,     // a record whose data lies wholly inside the file
        End,        // the end of the file, between two entries
        Damaged,    // the file ends inside a record, or a size is negative
        DataShort,  // the size runs past the end of the file
    };

    explicit RecordReader(host::File& container);

    // Reads the next record. After Status::Record the file stands at the
    // record's data: the caller reads all of it or calls skipData().
    Status next(FirEntryHeader& header);
    void skipData();

    // Offset of the record last read.
    std::uint64_t recordOffset() const { return recordOffset_; }

private:
    host::File& file_;
    std::uint64_t length_;
    std::uint64_t recordOffset_ = 0;
    std::uint64_t nextOffset_ = 0;
};

} // namespace dromlet
