#include "container/data_copy.h"
#include "container/engine.h"
#include "container/fir_entry_header.h"
#include "container/messages.h"
#include "container/name_split.h"
#include "host/file_system.h"
#include "host/io_error.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace dromlet {
namespace {

using namespace std::string_view_literals;

void fillSignature(FirEntryHeader& header)
{
    header.setSize(0);
    header.setReserved(0);
    CopyToArray("Header\0"sv, header.kind());
    CopyToArray("FirFileSignature\0"sv, header.ident());
    CopyToArray("--\0"sv, header.fileName());
}

// Fills the member's record. `Kind` is set for three extensions only; for any
// other the field keeps the previous record's text.
void fillMember(FirEntryHeader& header, const std::string& path, std::int32_t size)
{
    header.setSize(size);
    header.setReserved(0);
    const std::string ext = GetExt(path);
    if (ext == "img") CopyToArray("Bank\0"sv, header.kind());
    if (ext == "exe") CopyToArray("Exe\0"sv, header.kind());
    if (ext == "ini") CopyToArray("Resource\0"sv, header.kind());
    const std::string base = GetFileName(path);
    CopyToArray(base + ext + '\0', header.ident());
    CopyToArray(base + '.' + ext + '\0', header.fileName());
}

bool writeRecord(host::File& file, const FirEntryHeader& header)
{
    return file.write(header.data(), fir_layout::kRecordSize) == fir_layout::kRecordSize;
}

// What the progress counts up to. A row that cannot be looked at counts
// nothing here; packing it reports why.
std::uint64_t totalSize(const std::string& folder, const FileList& list)
{
    std::uint64_t total = 0;
    for (int i = 1; i < list.count(); ++i) {
        try {
            total += host::openForReading(folder + "\\" + list.row(i))->size();
        } catch (const host::IoError&) {
        }
    }
    return total;
}

} // namespace

Outcome PackFiles(const std::string& folder, const std::string& containerPath, const FileList& list,
                  const Feedback& feedback)
{
    const auto container = host::createAlways(containerPath);
    const host::FileId containerId = container->id();

    // One record buffer for the whole container: text fields keep the bytes
    // of earlier records behind their NUL, as readers of the format expect.
    FirEntryHeader header;
    fillSignature(header);
    if (!writeRecord(*container, header)) {
        feedback.message(messages::kWriteError);
        return Outcome::Stopped;
    }

    if (feedback.total) feedback.total(totalSize(folder, list));
    std::vector<char> buffer;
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
        const auto member = host::openExisting(path);
        // An earlier container of the same path was listed by the scan; it is
        // being rewritten now and must not be packed into itself.
        if (member->id() == containerId) continue;

        const std::uint64_t size = member->size();
        if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            feedback.message(messages::tooLarge(row));
            return Outcome::Stopped;
        }
        fillMember(header, path, static_cast<std::int32_t>(size));
        if (feedback.member) feedback.member(row, size);
        if (buffer.empty() && size > 0) buffer.resize(kCopyBufferSize);
        switch (copyRecordAndData(header.data(), fir_layout::kRecordSize, *member, *container, size, buffer,
                                  progress)) {
        case CopyResult::ShortRead: feedback.message(messages::kReadError); return Outcome::Stopped;
        case CopyResult::ShortWrite: feedback.message(messages::kWriteError); return Outcome::Stopped;
        case CopyResult::Interrupted: return Outcome::Interrupted;
        case CopyResult::Complete: break;
        }
        copied += size;
        member->close();
    }
    container->close();
    feedback.message(messages::kPacked);
    return Outcome::Done;
}

} // namespace dromlet
