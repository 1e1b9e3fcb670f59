#pragma once

// The records a pack of a folder writes, in pack order, and the rules that
// stop it: the packer and the check of a container against its folder both
// go through this unit, so the check expects exactly the bytes the packer
// writes and stops where the packer would stop. The stored-name rules are
// described in FORMAT.md.

#include "container/file_list.h"
#include "container/fir_entry_header.h"
#include "container/pack_problem.h"
#include "host/source_folder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dromlet {

class PackRecords {
public:
    // Looks at every row of `list` (rows 1 onward: row 0 is the folder's
    // "..", never packed; each a path relative to `folder`, steps joined by
    // "\") in `folder` without opening it: what the progress counts up to,
    // the row that is the container's own entry, in a subfolder too (by
    // SourceFolder::isEntry; another name of the same file is packed), and
    // every problem that stops the pack before anything is written, in row
    // order (pack_problem.h): a row that cannot be read as a file (what
    // SourceFolder::look finds), a file too large for the size field, a name
    // the code page names are written in cannot hold (host::storedNameBytes),
    // one too long for its field, one Windows refuses or drops the end of,
    // and two that Windows takes as one file, or as a file and a folder.
    PackRecords(host::SourceFolder& folder, const std::string& container, const FileList& list);

    // What the progress counts up to: the sizes of the rows that are files.
    std::uint64_t total() const { return total_; }

    // The files a pack writes: the rows but the container's own.
    std::uint64_t members() const { return members_; }

    // The problems that stop the pack before anything is written; empty
    // when it may go on.
    const PackProblems& problems() const { return problems_; }

    // Whether row `row` is the container's own entry, never packed.
    bool passesOver(int row) const { return std::binary_search(ownRows_.begin(), ownRows_.end(), row); }

    // The record last filled: at first the signature record, then each
    // member's. Compat: one record buffer serves the whole container, so text
    // fields keep the bytes of earlier records behind their NUL, and `Kind`
    // keeps the previous record's text for a member whose extension sets none.
    const FirEntryHeader& record() const { return record_; }

    // Fills the record of row `row` of the list, a file of `size` bytes,
    // with the bytes host::storedNameBytes gives for its name.
    // Returns the message that stops the pack at this member (a file grown
    // too large since the look), or nothing when it may be stored.
    std::optional<std::string> fillMember(int row, const std::string& name, std::uint64_t size);

    // The rows looked at together, by the calling thread and the pack's
    // worker threads: what is held of the looks stays small whatever the folder.
    static constexpr int kLookSlice = 4096;

    // What the look ahead finds out about one row.
    struct RowLook {
        std::string row;        // the row's path in the folder
        host::RowState state;   // as SourceFolder::look gives it
        // Worked out beside the state when `named`: the length of the bytes
        // stored for the name (none when it cannot be stored), its key and
        // why Windows refuses it.
        bool named = false;
        std::optional<std::size_t> storedLength;
        std::string key;
        std::optional<host::NameRefusal> refusal;
    };

private:
    void addName(RowLook& look, int row, const FileList& list);
    void problem(PackProblem::Kind kind, const std::string& path, const std::string& other = {});
    std::string storedBytes(const std::string& name) const;

    host::SourceFolder& folder_;
    FirEntryHeader record_;
    // The stored paths, and the folders on their way, as Windows compares
    // them (host::landingKey), each with the row that brought it first.
    std::unordered_map<std::string, int> files_;
    std::unordered_map<std::string, int> folders_;
    std::uint64_t total_ = 0;
    std::uint64_t members_ = 0;
    std::vector<int> ownRows_;  // in row order: the container reached by each way to it
    PackProblems problems_;
};

} // namespace dromlet
