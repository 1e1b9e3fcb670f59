#include "container/data_copy.h"
#include "container/engine.h"
#include "container/fir_entry_header.h"
#include "container/messages.h"
#include "container/name_split.h"
#include "host/file_system.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>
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
// other the field keeps the previous record's text. A member whose own name
// holds no dot is stored under that name: split, its path would lend it the
// folder's extension, or the whole folder path.
void fillMember(FirEntryHeader& header, const std::string& row, const std::string& path, std::int32_t size)
{
    header.setSize(size);
    header.setReserved(0);
    const std::string ext = GetExt(path);
    if (ext == "img") CopyToArray("Bank\0"sv, header.kind());
    if (ext == "exe") CopyToArray("Exe\0"sv, header.kind());
    if (ext == "ini") CopyToArray("Resource\0"sv, header.kind());
    if (row.find('.') == std::string::npos) {
        CopyToArray(row + '\0', header.ident());
        CopyToArray(row + '\0', header.fileName());
        return;
    }
    const std::string base = GetFileName(path);
    CopyToArray(base + ext + '\0', header.ident());
    CopyToArray(base + '.' + ext + '\0', header.fileName());
}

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

    // One record buffer for the whole container: text fields keep the bytes
    // of earlier records behind their NUL, as readers of the format expect.
    FirEntryHeader header;
    fillSignature(header);
    if (!writeRecord(container, header)) {
        feedback.message(messages::kWriteError);
        return Outcome::Stopped;
    }

    if (feedback.total) feedback.total(totalSize(folder, list));
    std::vector<char> buffer(kCopyBufferSize);
    GatheringWriter writer(container, buffer);
    std::unordered_set<std::string> storedNames;
    storedNames.reserve(static_cast<std::size_t>(list.count()));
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
        if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            feedback.message(messages::tooLarge(row));
            return Outcome::Stopped;
        }
        fillMember(header, row, path, static_cast<std::int32_t>(size));
        // Unpacking would give both the same file, the later one winning.
        if (!storedNames.insert(header.fileNameText()).second) {
            feedback.message(messages::sameStoredName(header.fileNameText()));
            return Outcome::Stopped;
        }
        if (feedback.member) feedback.member(row, size);
        switch (writer.add(header.data(), fir_layout::kRecordSize, *member, size, progress)) {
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
