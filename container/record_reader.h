#pragma once

#include "container/fir_entry_header.h"
#include "host/file_system.h"

#include <cstdint>
#include <span>

namespace dromlet {

// Walks the records of a container (FORMAT.md). Trusts no field: a size is checked
// against what is left of the file before anything is done with it.
class RecordReader {
public:
    enum class Status {
        Record,     // a record whose data lies wholly inside the file
        End,        // the end of the file, between two records
        Damaged,    // the file ends inside a record, or a size is negative
        DataShort,  // the size runs past the end of the file
    };

    explicit RecordReader(host::File& container);
    // Reads the file in pieces of `readAhead`'s size, which spares a call
    // per record and lets a small member's data come with its record.
    RecordReader(host::File& container, std::span<char> readAhead);

    // Reads the next record. After Status::Record the record's data begin
    // with what takeData() hands out, and the file stands right behind that:
    // the caller takes all of the data or calls skipData().
    Status next(FirEntryHeader& record);
    // Passes over the data of the record last read, none of which was taken.
    void skipData();

    // Up to `count` of the record's data bytes that were read ahead (none
    // without a read-ahead buffer). They stay valid until the next call.
    std::span<const char> takeData(std::uint64_t count);

    // Offset of the record last read.
    std::uint64_t recordOffset() const { return recordOffset_; }

private:
    // Reads on into the read-ahead buffer behind its kept bytes, which
    // begin at the buffer's start and at the record to be read: as much as
    // fits, or where that fails, that record alone. Returns the count read.
    std::size_t refill();

    host::File& file_;
    std::uint64_t length_;
    std::uint64_t recordOffset_ = 0;
    std::uint64_t nextOffset_ = 0;
    std::span<char> readAhead_;
    std::size_t begin_ = 0;  // the bytes read ahead and not yet handed out
    std::size_t end_ = 0;
};

} // namespace dromlet
