#include "container/data_copy.h"
#include "container/engine.h"
#include "container/fir_entry_header.h"
#include "container/member_name.h"
#include "container/messages.h"
#include "container/record_reader.h"
#include "host/file_system.h"
#include "host/io_error.h"

#include <vector>

namespace dromlet {

Outcome UnpackFile(const std::string& containerPath, const std::string& folder, const Feedback& feedback)
{
    const auto container = host::openExisting(containerPath);
    RecordReader reader(*container);
    FirEntryHeader header;
    std::vector<char> buffer;
    std::uint64_t copied = 0;
    const auto progress = [&](std::uint64_t bytes) {
        if (feedback.progress) feedback.progress(copied + bytes);
    };

    for (;;) {
        switch (reader.next(header)) {
        case RecordReader::Status::End:
            container->close();
            feedback.message(messages::kUnpacked);
            return Outcome::Done;
        case RecordReader::Status::Damaged: feedback.message(messages::kDamaged); return Outcome::Stopped;
        case RecordReader::Status::DataShort: feedback.message(messages::kReadError); return Outcome::Stopped;
        case RecordReader::Status::Record: break;
        }
        // A record without data makes no file; this passes over the signature.
        const auto size = static_cast<std::uint64_t>(header.size());
        if (size == 0) continue;

        const std::string name = header.fileNameText();
        if (memberNameRefusal(name)) throw host::IoError(host::kErrPathNotFound);
        if (feedback.member) feedback.member(name, size);

        // The member goes to a temporary file first: a failure below leaves
        // the earlier file of that name as it was.
        const auto output = host::createReplacement(folder + "\\" + name);
        if (buffer.empty()) buffer.resize(kCopyBufferSize);
        switch (copyData(*container, output->file(), size, buffer, progress)) {
        case CopyResult::ShortRead: feedback.message(messages::kReadError); return Outcome::Stopped;
        case CopyResult::ShortWrite: feedback.message(messages::kWriteError); return Outcome::Stopped;
        case CopyResult::Complete: break;
        }
        copied += size;
        output->commit();
    }
}

} // namespace dromlet
