#include "container/listing.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/record_reader.h"
#include "host/file_system.h"
#include "host/path_safety.h"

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

Outcome listMembers(const std::string& containerPath,
                    const std::function<void(const std::string& name, std::uint64_t size)>& onMember,
                    const std::function<bool()>& stop)
{
    const auto container = host::openForReading(containerPath);
    RecordReader reader(*container);
    FirEntryHeader header;
    for (;;) {
        switch (reader.next(header)) {
        case RecordReader::Status::End: container->close(); return Outcome::Done;
        case RecordReader::Status::Damaged:
        case RecordReader::Status::DataShort: return Outcome::Failed;
        case RecordReader::Status::Record: break;
        }
        reader.skipData();
        if (!isSignature(header)) {
            // The unpack checks a name as it comes to it, the same way.
            const std::string name = header.fileNameText();
            if (host::relativeNameRefusal(name, host::hostNameRules())) return Outcome::Failed;
            onMember(name, static_cast<std::uint64_t>(header.size()));
        }
        if (stop && stop()) return Outcome::Interrupted;
    }
}

} // namespace dromlet
