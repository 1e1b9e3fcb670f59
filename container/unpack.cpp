#include "container/unpack.h"

#include "container/data_copy.h"
#include "container/io_boundary.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/record_walk.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_safety.h"
#include "host/path_syntax.h"

#include <unordered_set>
#include <vector>

namespace dromlet {
namespace {

Result unpack(const std::string& containerPath, const std::string& folder, const Feedback& feedback,
              const MemberChoice& chosen)
{
    const auto container = host::openForReading(containerPath);
    // Opened, and made with its parents when missing, at the first member
    // that makes a file, so that a container without one unpacks anywhere
    // and makes nothing; every member's path is then taken inside it, never
    // through a link, its missing folders made on the way.
    std::unique_ptr<host::Folder> destination;
    // One buffer for the reading ahead and for copying: a member's data are
    // copied from the file only once what was read ahead of them is used up.
    std::vector<char> buffer(kCopyBufferSize);
    // The progress counts the container's bytes: a member's data are done
    // up to where its record lies, plus what was written of them.
    std::uint64_t dataOffset = 0;
    std::uint64_t fromReadAhead = 0;
    const auto progress = [&](std::uint64_t bytes) {
        if (feedback.progress) feedback.progress(dataOffset + fromReadAhead + bytes);
        return !feedback.shouldStop();
    };
    // The files written so far, by this host's comparison of names; kept only
    // when someone asks for the members written twice.
    std::unordered_set<std::string> written;
    const std::uint64_t length = container->size();
    if (feedback.total) feedback.total(length);

    const WalkEnd end = walkRecords(*container, buffer, feedback.stopRequested, [&](WalkedRecord& record) {
        // Every record makes a file, an empty member an empty one, except the
        // signature.
        if (!recordMakesFile(record.header)) return Result::done();
        const std::string name = record.header.fileNameText();
        if (chosen && !chosen(name)) return Result::done();
        if (host::relativeNameRefusal(name, host::hostNameRules()))
            return Result::failed(
                host::IoError(host::kErrPathNotFound).concerning(folder + host::folderSeparator() + name));
        if (feedback.member) feedback.member(name, record.size);
        // What the front end was told may have stopped the work (fir's
        // output failing): not even an empty member is written then.
        if (feedback.shouldStop()) return Result::interrupted();

        // The member goes to a temporary file first: a failure below leaves
        // the earlier file of that name as it was.
        if (!destination) destination = host::openOrMakeFolder(folder);
        const auto output = destination->createReplacement(name);
        record.dataTaken = true;
        dataOffset = record.offset + fir_layout::kRecordSize;
        const std::span<const char> readAhead = record.reader.takeData(record.size);
        if (output->file().write(readAhead.data(), readAhead.size()) < readAhead.size())
            return Result::failed(messages::kWriteError);
        fromReadAhead = readAhead.size();
        if (!readAhead.empty() && !progress(0)) return Result::interrupted();
        switch (copyData(*container, output->file(), record.size - readAhead.size(), buffer, progress)) {
        case CopyResult::ShortRead: return Result::failed(messages::kReadError);
        case CopyResult::ShortWrite: return Result::failed(messages::kWriteError);
        case CopyResult::Interrupted: return Result::interrupted();
        case CopyResult::Complete: break;
        }
        fromReadAhead = 0;
        output->commit();
        if (feedback.writtenTwice && !written.insert(host::hostLandingKey(name)).second) feedback.writtenTwice(name);
        if (feedback.unpacked) feedback.unpacked(name);
        return Result::done();
    });
    if (end.result.outcome != Outcome::Done) return end.result;
    container->close();
    if (feedback.progress) feedback.progress(length);
    return Result::done(messages::kUnpacked);
}

} // namespace

Result UnpackFile(const std::string& container, const std::string& folder, const Feedback& feedback,
                  const MemberChoice& chosen)
{
    return ioErrorsAsResult([&] { return unpack(container, folder, feedback, chosen); });
}

} // namespace dromlet
