#include "container/data_copy.h"
#include "container/engine.h"
#include "container/fir_entry_header.h"
#include "container/messages.h"
#include "container/pack_records.h"
#include "host/file_system.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace dromlet {
namespace {

bool writeRecord(host::File& file, const FirEntryHeader& header)
{
    return file.write(header.data(), fir_layout::kRecordSize) == fir_layout::kRecordSize;
}

// What the progress counts up to. A row that cannot be looked at counts
// nothing here; packing it reports why. One look per row, without opening
// it: for many small members the opens would cost as much as the pack.
std::uint64_t totalSize(const std::string& folder, const FileList& list)
{
    std::uint64_t total = 0;
    for (int i = 1; i < list.count(); ++i) total += host::regularFileSize(folder + "\\" + list.row(i)).value_or(0);
    return total;
}

} // namespace

Outcome PackFiles(const std::string& folder, const std::string& containerPath, const FileList& list,
                  const Feedback& feedback)
{
    // The container is written beside its target and takes its name only
    // once complete: every other way out leaves the earlier one as it was.
    const auto output = host::createReplacement(containerPath);
    host::File& container = output->file();
    // An earlier container of the same path, listed by the scan, is not
    // packed into its successor.
    const std::optional<host::FileId> earlier = output->replaced();

    PackRecords records;
    if (!writeRecord(container, records.record())) {
        feedback.message(messages::kWriteError);
        return Outcome::Stopped;
    }

    if (feedback.total) feedback.total(totalSize(folder, list));
    std::vector<char> buffer(kCopyBufferSize);
    GatheringWriter writer(container, buffer);
    std::uint64_t copied = 0;
    const auto progress = [&](std::uint64_t bytes) {
        if (feedback.progress) feedback.progress(copied + bytes);
        return !feedback.shouldStop();
    };
    // Row 0 is the folder's ".." (at the root of a drive its first entry) and
    // is never packed.
    for (int i = 1; i < list.count(); ++i) {
        if (feedback.shouldStop()) return Outcome::Interrupted;
        if (feedback.packing) feedback.packing(i);
        const std::string row = list.row(i);
        // The folder ends in "\" already: the doubled backslash is accepted by
        // the file system and gives the name pieces their expected shape.
        const std::string path = folder + "\\" + row;
        const auto member = host::openForReading(path);
        if (earlier && member->id() == *earlier) continue;

        const std::uint64_t size = member->size();
        if (const auto stop = records.fillMember(row, path, size)) {
            feedback.message(*stop);
            return Outcome::Stopped;
        }
        if (feedback.member) feedback.member(row, size);
        switch (writer.add(records.record().data(), fir_layout::kRecordSize, *member, size, progress)) {
        case CopyResult::ShortRead: feedback.message(messages::kReadError); return Outcome::Stopped;
        case CopyResult::ShortWrite: feedback.message(messages::kWriteError); return Outcome::Stopped;
        case CopyResult::Interrupted: return Outcome::Interrupted;
        case CopyResult::Complete: break;
        }
        copied += size;
        member->close();
    }
    if (writer.flush() != CopyResult::Complete) {
        feedback.message(messages::kWriteError);
        return Outcome::Stopped;
    }
    output->commit();
    feedback.message(messages::kPacked);
    return Outcome::Done;
}

} // namespace dromlet
