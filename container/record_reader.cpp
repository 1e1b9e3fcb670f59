#include "container/record_reader.h"

#include "host/io_error.h"

#include <algorithm>
#include <cstring>

namespace dromlet {

RecordReader::RecordReader(host::File& container) : file_(container), length_(container.size()) {}

RecordReader::RecordReader(host::File& container, std::span<char> readAhead)
    : file_(container), length_(container.size()), readAhead_(readAhead)
{
}

RecordReader::Status RecordReader::next(FirEntryHeader& record)
{
    if (nextOffset_ >= length_) return Status::End;
    recordOffset_ = nextOffset_;
    if (readAhead_.size() < fir_layout::kRecordSize) {
        if (file_.read(record.data(), fir_layout::kRecordSize) < fir_layout::kRecordSize) return Status::Damaged;
    } else {
        if (end_ - begin_ < fir_layout::kRecordSize) {
            std::memmove(readAhead_.data(), readAhead_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            end_ += refill();
            if (end_ < fir_layout::kRecordSize) return Status::Damaged;
        }
        std::memcpy(record.data(), readAhead_.data() + begin_, fir_layout::kRecordSize);
        begin_ += fir_layout::kRecordSize;
    }
    const std::int32_t size = record.size();
    if (size < 0) return Status::Damaged;
    const std::uint64_t dataOffset = recordOffset_ + fir_layout::kRecordSize;
    if (static_cast<std::uint64_t>(size) > length_ - dataOffset) return Status::DataShort;
    nextOffset_ = dataOffset + static_cast<std::uint64_t>(size);
    return Status::Record;
}

std::size_t RecordReader::refill()
{
    try {
        return file_.read(readAhead_.data() + end_, readAhead_.size() - end_);
    } catch (const host::IoError&) {
        // A piece that cannot be read whole may hold the failing part beyond
        // this record: the record alone is read again, so that a failure
        // comes at the record it comes at when reading record by record.
        // The file stands where nothing was read, at the kept bytes' end.
        file_.seek(recordOffset_ + end_);
        return file_.read(readAhead_.data() + end_, fir_layout::kRecordSize - end_);
    }
}

std::span<const char> RecordReader::takeData(std::uint64_t count)
{
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, end_ - begin_));
    const std::span<const char> data(readAhead_.data() + begin_, n);
    begin_ += n;
    return data;
}

void RecordReader::skipData()
{
    // Data read ahead in full are passed over where they lie.
    const std::uint64_t size = nextOffset_ - (recordOffset_ + fir_layout::kRecordSize);
    if (size <= end_ - begin_) {
        begin_ += static_cast<std::size_t>(size);
        return;
    }
    begin_ = end_ = 0;
    file_.seek(nextOffset_);
}

} // namespace dromlet
