/*
 * Walks a container's records from the first to the end and reports each member's name and size
 * without unpacking it. The signature record is passed over unreported. Members are reported as
 * they are met, so those before a damaged record or a refused name have already reached the caller
 * when Failed comes back.
 */
#include "container/members.h"

#include "container/member_record.h"
#include "container/record_reader.h"
#include "host/file_system.h"
#include "host/path_safety.h"

namespace dromlet {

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
        // Asked after every record, the signature included; an empty `stop` is not called.
        if (stop && stop()) return Outcome::Interrupted;
    }
}

} // namespace dromlet
