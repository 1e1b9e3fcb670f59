#pragma once

// The records a pack of a folder writes, in pack order, and the rules that
// stop it: the packer and the check of a container against its folder both
// go through this unit, so the check expects exactly the bytes the packer
// writes and stops where the packer would stop. The stored-name rules are
// described in FORMAT.md.

#include "container/file_list.h"
#include "container/fir_entry_header.h"
#include "host/source_folder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace dromlet {

class PackRecords {
public:
    // Looks at every row of `list` (rows 1 onward: row 0 is the folder's
    // "..", never packed; each a path relative to `folder`, steps joined by
    // "\") in `folder` without opening it: what the progress counts up to,
    // the row that is the container's own entry, in a subfolder too (by
    // SourceFolder::isEntry; another name of the same file is packed), and
    // the first path that stops the pack before anything is written. The
    // paths are checked in row order up to the first row that will stop the
    // pack where it is reached (no file there, or one too large), so that the
    // pack stops on the same row as it would without this look ahead;
    // fillMember checks the rest. A row whose name the code page names are
    // written in cannot hold (host::storedNameBytes) throws "Invalid
    // filename" naming it (SourceFolder::pathOf), here or at fillMember.
    PackRecords(host::SourceFolder& folder, const std::string& container, const FileList& list);

    // What the progress counts up to: the sizes of the rows that are files.
    std::uint64_t total() const { return total_; }

    // The message that stops the pack before anything is written, if any.
    const std::optional<std::string>& stop() const { return stop_; }

    // Whether row `row` is the container's own entry, never packed.
    bool passesOver(int row) const { return std::binary_search(ownRows_.begin(), ownRows_.end(), row); }

    // The record last filled: at first the signature record, then each
    // member's. Compat: one record buffer serves the whole container, so text
    // fields keep the bytes of earlier records behind their NUL, and `Kind`
    // keeps the previous record's text for a member whose extension sets none.
    const FirEntryHeader& record() const { return record_; }

    // Fills the record of row `row` of the list, a file of `size` bytes,
    // with the bytes host::storedNameBytes gives for its name.
    // Returns the message that stops the pack at this member (too large, or a
    // name the look ahead did not reach), or nothing when it may be stored.
    std::optional<std::string> fillMember(int row, const std::string& name, std::uint64_t size);

    // The rows looked at together, by the calling thread and the pack's
    // worker threads: what is held of the looks stays small whatever the folder.
    static constexpr int kLookSlice = 4096;

    // What the look ahead finds out about one row.
    struct RowLook {
        std::string row;                    // the row's path in the folder
        std::optional<std::uint64_t> size;  // as SourceFolder::regularFileSize gives it
        // Worked out beside the size when `named`: the length of the bytes
        // stored for the name (none when it cannot be stored) and its key.
        bool named = false;
        std::optional<std::size_t> storedLength;
        std::string key;
    };

private:
    std::optional<std::string> addName(RowLook& look);
    std::string storedBytes(const std::string& name) const;

    host::SourceFolder& folder_;
    FirEntryHeader record_;
    // The stored paths, and the folders on their way, as Windows compares
    // them (host::landingKey).
    std::unordered_set<std::string> files_;
    std::unordered_set<std::string> folders_;
    std::uint64_t total_ = 0;
    std::vector<int> ownRows_;  // in row order: the container reached by each way to it
    int namesChecked_ = 1;  // rows before this one had their names checked
    std::optional<std::string> stop_;
};

} // namespace dromlet
