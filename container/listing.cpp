#include "container/listing.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/record_reader.h"
#include "host/file_system.h"

namespace dromlet {

Outcome listRecords(const std::string& containerPath, const std::function<void(const RecordInfo&)>& onRecord,
                    const Feedback& feedback)
{
    const auto container = host::openForReading(containerPath);
    RecordReader reader(*container);
    FirEntryHeader record;
    for (;;) {
        switch (reader.next(record)) {
        case RecordReader::Status::End: container->close(); return Outcome::Done;
        case RecordReader::Status::Damaged: feedback.message(messages::kDamaged); return Outcome::Stopped;
        case RecordReader::Status::DataShort: feedback.message(messages::kReadError); return Outcome::Stopped;
        case RecordReader::Status::Record: break;
        }
        onRecord({reader.recordOffset(), record.size(), record.kindText(), record.identText(), record.fileNameText(),
                  isSignature(record)});
        reader.skipData();
    }
}

} // namespace dromlet
