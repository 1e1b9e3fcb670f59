#include "container/listing.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/record_reader.h"
#include "host/file_system.h"

namespace dromlet {

Result listRecords(const std::string& containerPath, const std::function<void(const RecordInfo&)>& onRecord)
{
    const auto container = host::openForReading(containerPath);
    RecordReader reader(*container);
    FirEntryHeader record;
    for (;;) {
        switch (reader.next(record)) {
        case RecordReader::Status::End: container->close(); return Result::done();
        case RecordReader::Status::Damaged: return Result::failed(messages::kDamaged);
        case RecordReader::Status::DataShort: return Result::failed(messages::kReadError);
        case RecordReader::Status::Record: break;
        }
        onRecord({reader.recordOffset(), record.size(), record.kindText(), record.identText(), record.fileNameText(),
                  isSignature(record)});
        reader.skipData();
    }
}

} // namespace dromlet
