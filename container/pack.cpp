#include "container/pack.h"

#include "container/data_copy.h"
#include "container/fir_entry_header.h"
#include "container/io_boundary.h"
#include "container/messages.h"
#include "container/pack_records.h"
#include "container/read_ahead.h"
#include "container/workers.h"
#include "host/file_system.h"
#include "host/source_folder.h"

#include <cstdint>
#include <vector>

namespace dromlet {
namespace {

bool writeRecord(host::File& file, const FirEntryHeader& record)
{
    return file.write(record.data(), fir_layout::kRecordSize) == fir_layout::kRecordSize;
}

Result pack(const std::string& folderText, const std::string& containerPath, const FileList& list,
            const Feedback& feedback, const PackProblems& found, PackSize* dryRun)
{
    const auto folder = host::openSourceFolder(folderText);
    PackRecords records(*folder, containerPath, list);
    if (!found.empty() || !records.problems().empty()) {
        PackProblems problems = found;
        problems.insert(problems.end(), records.problems().begin(), records.problems().end());
        return Result::failed(std::move(problems));
    }
    if (dryRun) {
        *dryRun = {records.members(), records.total()};
        return Result::done();
    }

    // The members are opened, and small ones read, ahead of the writer, in
    // the order the writer takes them: rows 1 onward but the container's
    // own. Compat: row 0 is the folder's ".." (at the root of a drive one
    // that stands in for it) and is never packed.
    MemberReadAhead ahead(*folder, packWorkerThreads(list.count() - 1));
    int queued = 1;
    const auto queueAhead = [&] {
        for (; queued < list.count() && ahead.wantsMore(); ++queued)
            if (!records.passesOver(queued)) ahead.queue(list.row(queued));
    };
    queueAhead();

    // The container is written beside its target and takes its name only
    // once complete: every other way out leaves the earlier one as it was.
    const auto output = host::createReplacement(containerPath);
    host::File& container = output->file();

    if (!writeRecord(container, records.record())) return Result::writeFailed(containerPath);

    if (feedback.total) feedback.total(records.total());
    CopyBuffer buffer(kCopyBufferSize);
    GatheringWriter writer(container, buffer);
    std::uint64_t copied = 0;
    const auto progress = [&](std::uint64_t bytes) {
        if (feedback.progress) feedback.progress(copied + bytes);
        return !feedback.shouldStop();
    };
    for (int i = 1; i < list.count(); ++i) {
        if (feedback.shouldStop()) return Result::interrupted();
        if (records.passesOver(i)) continue;
        if (feedback.packing) feedback.packing(i);
        queueAhead();
        const auto [row, member] = ahead.take();

        // The member is stored as one version: its bytes, copied from its
        // size as it was opened, and a look at it afterwards that must find
        // it as it was opened. Anything else may be torn, and stops the pack
        // before the container takes its name.
        const host::FileVersion opened = member->openedVersion();
        const std::uint64_t size = opened.size;
        if (const auto stop = records.fillMember(i, row, size)) return Result::failed(*stop);
        if (feedback.member) feedback.member(row, size);
        // What the front end was told may have stopped the work (fir's
        // output failing): an empty last member would otherwise let the
        // container be written.
        if (feedback.shouldStop()) return Result::interrupted();
        switch (writer.add(records.record().data(), fir_layout::kRecordSize, *member, size, progress)) {
        // A member ends before its size only where it shrank since it was opened.
        case CopyResult::ShortRead: return Result::failedNaming(messages::fileChanged(row));
        case CopyResult::ShortWrite: return Result::writeFailed(containerPath);
        case CopyResult::Interrupted: return Result::interrupted();
        case CopyResult::Complete: break;
        }
        if (member->version() != opened) return Result::failedNaming(messages::fileChanged(row));
        copied += size;
        member->close();
    }
    if (writer.flush() != CopyResult::Complete) return Result::writeFailed(containerPath);
    if (!feedback.commitAllowed()) return Result::interrupted();
    output->commit();
    return Result::done(messages::kPacked);
}

} // namespace

Result PackFiles(const std::string& folder, const std::string& container, const FileList& list,
                 const Feedback& feedback, const PackProblems& found, PackSize* dryRun)
{
    return ioErrorsAsResult([&] { return pack(folder, container, list, feedback, found, dryRun); });
}

} // namespace dromlet
