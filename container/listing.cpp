#include "container/listing.h"

#include "container/data_copy.h"
#include "container/io_boundary.h"
#include "container/member_record.h"
#include "container/record_reader.h"
#include "container/record_walk.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/path_safety.h"


namespace dromlet {
namespace {

// Records are read in pieces of this size: a container of small members
// takes a read per piece instead of a read and a seek per record, and a
// large member's data are passed over by a seek after one piece.
constexpr std::size_t kListReadAhead = 64 * 1024;

// Reads the records of `containerPath` without their data, handing each to
// `visit`.
Result walkWithoutData(const std::string& containerPath, const StopRequest& stop, const RecordVisitor& visit)
{
    return ioErrorsAsResult([&] {
        const auto container = host::openForReading(containerPath);
        CopyBuffer readAhead(kListReadAhead);
        WalkEnd end = walkRecords(*container, readAhead, stop, visit);
        if (end.result.outcome == Outcome::Done) container->close();
        return end.result;
    });
}

} // namespace

std::string_view RecordInfo::kindRead() const
{
    return host::withoutCutCharacter(kind, fir_layout::kKindWidth);
}

std::string_view RecordInfo::identRead() const
{
    return host::withoutCutCharacter(ident, fir_layout::kIdentWidth);
}

Result listRecords(const std::string& container, const std::function<void(const RecordInfo&)>& onRecord,
                   const StopRequest& stop)
{
    return walkWithoutData(container, stop, [&](const WalkedRecord& record) {
        const FirEntryHeader& header = record.header;
        onRecord({record.offset, header.size(), header.kindText(), header.identText(), header.fileNameText(),
                  isSignature(header)});
        return Result::done();
    });
}

bool beginsWithSignature(const std::string& containerPath)
{
    try {
        const auto container = host::openForReading(containerPath);
        FirEntryHeader first{};
        RecordReader reader(*container, {});
        return reader.next(first) == RecordReader::Status::Record && isSignature(first);
    } catch (const host::IoError&) {
        return false;
    }
}

Result listMembers(const std::string& container,
                   const std::function<void(const std::string& name, std::uint64_t size)>& onMember,
                   const StopRequest& stop)
{
    return walkWithoutData(container, stop, [&](const WalkedRecord& record) {
        if (!recordMakesFile(record.header)) return Result::done();
        // The unpack checks a name as it comes to it, the same way.
        const std::string stored = record.header.fileNameText();
        const std::optional<std::string> name = host::readStoredName(stored);
        if (!name || host::relativeNameRefusal(*name, host::hostNameRules()))
            return Result::failed(host::IoError(host::kErrPathNotFound).concerning(host::shownStoredName(stored)));
        onMember(*name, record.size);
        return Result::done();
    });
}

} // namespace dromlet
