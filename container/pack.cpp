#include "container/data_copy.h"
#include "container/engine.h"
#include "container/fir_entry_header.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_safety.h"
#include "host/source_folder.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace dromlet {
namespace {

bool writeRecord(host::File& file, const FirEntryHeader& header)
{
    return file.write(header.data(), fir_layout::kRecordSize) == fir_layout::kRecordSize;
}

// The names the members are stored under, as they are added.
class StoredNames {
public:
    explicit StoredNames(std::size_t rows) { keys_.reserve(rows); }

    // Throws for a name that cannot be stored at all; returns the message for
    // one that would come back under another name or not at all, nothing for
    // one that is fine.
    std::optional<std::string> add(const host::SourceFolder& folder, const std::string& row)
    {
        // Only a POSIX name holds "\": every reader splits the name there,
        // and joined to the folder it would name another file.
        if (row.find('\\') != std::string::npos)
            throw host::IoError(host::kErrPathNotFound).concerning(folder.pathOf(row));
        if (row.size() > kLongestStoredName) return messages::nameTooLong(row);
        // Windows keeps one file of names it takes as one: unpacking there
        // would lose the other.
        if (!keys_.insert(host::windowsNameKey(row)).second) return messages::sameStoredName(row);
        return std::nullopt;
    }

private:
    std::unordered_set<std::string> keys_;
};

bool fitsSizeField(std::uint64_t size)
{
    return size <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
}

// What a look at each row, without opening it, tells before anything is
// written. For many small members the opens would cost as much as the pack.
struct Survey {
    std::uint64_t total = 0;    // what the progress counts up to
    std::optional<int> ownRow;  // the container's own entry, passed over
    int namesChecked = 1;       // rows before this one had their names checked
    std::optional<std::string> problem;
};

// The names are checked in row order up to the first row that will stop the
// pack where it is reached (no file there, such as a subfolder's "..", or one
// too large), so that a pack stops on the same row as it would without this
// look ahead; the packing checks the rest.
Survey survey(host::SourceFolder& folder, const std::string& container, const FileList& list, StoredNames& names)
{
    Survey survey;
    bool checking = true;
    for (int i = 1; i < list.count(); ++i) {
        const std::string row = list.row(i);
        if (!survey.ownRow && row.find('\\') == std::string::npos && folder.isEntry(row, container)) {
            survey.ownRow = i;
            if (checking) survey.namesChecked = i + 1;
            continue;
        }
        const std::optional<std::uint64_t> size = folder.regularFileSize(row);
        if (size) survey.total += *size;
        if (!checking) continue;
        if (!size || !fitsSizeField(*size)) {
            checking = false;
            continue;
        }
        survey.problem = names.add(folder, row);
        if (survey.problem) break;
        survey.namesChecked = i + 1;
    }
    return survey;
}

} // namespace

Outcome PackFiles(const std::string& folderText, const std::string& containerPath, const FileList& list,
                  const Feedback& feedback)
{
    const auto folder = host::openSourceFolder(folderText);
    StoredNames names(static_cast<std::size_t>(list.count()));
    const Survey rows = survey(*folder, containerPath, list, names);
    if (rows.problem) {
        feedback.message(*rows.problem);
        return Outcome::Stopped;
    }

    // The container is written beside its target and takes its name only
    // once complete: every other way out leaves the earlier one as it was.
    const auto output = host::createReplacement(containerPath);
    host::File& container = output->file();

    // One record buffer for the whole container: text fields keep the bytes
    // of earlier records behind their NUL (Compat: readers of the format
    // expect them).
    FirEntryHeader header;
    fillSignature(header);
    if (!writeRecord(container, header)) {
        feedback.message(messages::kWriteError);
        return Outcome::Stopped;
    }

    if (feedback.total) feedback.total(rows.total);
    std::vector<char> buffer(kCopyBufferSize);
    GatheringWriter writer(container, buffer);
    std::uint64_t copied = 0;
    const auto progress = [&](std::uint64_t bytes) {
        if (feedback.progress) feedback.progress(copied + bytes);
        return !feedback.shouldStop();
    };
    // Compat: row 0 is the folder's ".." (at the root of a drive its first
    // entry) and is never packed.
    for (int i = 1; i < list.count(); ++i) {
        if (feedback.shouldStop()) return Outcome::Interrupted;
        if (i == rows.ownRow) continue;
        if (feedback.packing) feedback.packing(i);
        const std::string row = list.row(i);
        const auto member = folder->openForReading(row);

        const std::uint64_t size = member->size();
        if (!fitsSizeField(size)) {
            feedback.message(messages::tooLarge(row));
            return Outcome::Stopped;
        }
        if (i >= rows.namesChecked) {
            if (const auto problem = names.add(*folder, row)) {
                feedback.message(*problem);
                return Outcome::Stopped;
            }
        }
        fillMember(header, row, static_cast<std::int32_t>(size));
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
