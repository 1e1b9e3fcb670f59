#include "container/record_reader.h"

namespace dromlet {

RecordReader::RecordReader(host::File& container) : file_(container), length_(container.size()) {}

RecordReader::Status RecordReader::next(FirEntryHeader& header)
{
    if (nextOffset_ >= length_) return Status::End;
    recordOffset_ = nextOffset_;
    if (file_.read(header.data(), fir_layout::kRecordSize) < fir_layout::kRecordSize) return Status::Damaged;
    const std::int32_t size = header.size();
    if (size < 0) return Status::Damaged;
    const std::uint64_t dataOffset = recordOffset_ + fir_layout::kRecordSize;
    if (static_cast<std::uint64_t>(size) > length_ - dataOffset) return Status::DataShort;
    nextOffset_ = dataOffset + static_cast<std::uint64_t>(size);
    return Status::Record;
}

void RecordReader::skipData()
{
    file_.seek(nextOffset_);
}

} // namespace dromlet
