/*
 * Turns each status of RecordReader::next() into a visitor call or the WalkEnd that finishes the
 * loop. Errors thrown by a read, a skip or the visitor are not caught here and reach the caller.
 */
#include "container/record_walk.h"

#include "container/messages.h"
#include "host/name_codec.h"

namespace dromlet {
namespace {

WalkEnd endedBy(Result result)
{
    WalkEnd end;
    end.result = std::move(result);
    return end;
}

WalkEnd damagedAt(const char* message, std::uint64_t offset, std::string name)
{
    WalkEnd end = endedBy(Result::failed(message));
    end.damaged = true;
    end.offset = offset;
    end.name = std::move(name);
    return end;
}

} // namespace

WalkEnd walkRecords(host::File& container, std::span<char> readAhead, const StopRequest& stop,
                    const RecordVisitor& visit)
{
    RecordReader reader(container, readAhead);
    FirEntryHeader header;
    for (;;) {
        switch (reader.next(header)) {
        case RecordReader::Status::End: return endedBy(Result::done());
        // The name stays empty: when the file ends inside a record, `header` does not wholly hold
        // that record.
        case RecordReader::Status::Damaged: return damagedAt(messages::kDamaged, reader.recordOffset(), {});
        case RecordReader::Status::DataShort:
            return damagedAt(messages::kReadError, reader.recordOffset(), host::shownStoredName(header.fileNameText()));
        case RecordReader::Status::Record: break;
        }
        if (stop && stop()) return endedBy(Result::interrupted());
        WalkedRecord record{header, reader.recordOffset(), static_cast<std::uint64_t>(header.size()), reader};
        Result result = visit(record);
        if (result.outcome != Outcome::Done) return endedBy(std::move(result));
        // skipData() counts from the start of the data: after a visitor took 100 buffered bytes,
        // it would pass over 100 more, into the next record.
        if (!record.dataTaken) reader.skipData();
    }
}

} // namespace dromlet
