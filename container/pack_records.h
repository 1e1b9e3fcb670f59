#pragma once

#include "container/fir_entry_header.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

namespace dromlet {

// The records a pack writes, in pack order, and the rules that stop a pack at
// a member. The packer and the check of a container against its folder both
// go through it, so the check expects exactly the bytes the packer writes.
//
// Compat: one record buffer serves the whole container, so text fields keep
// the bytes of earlier records behind their NUL, and `Kind` keeps the
// previous record's text for a member whose extension sets none.
class PackRecords {
public:
    // Starts with the signature record, the first of every container.
    PackRecords();

    // The record last filled: the signature record, then each member's.
    const FirEntryHeader& record() const { return header_; }

    // Fills the record of the member listed as `row` and opened at `path`
    // (the pack folder and the row, joined as the packer joins them), holding
    // `size` bytes. Returns the message that stops the pack at this member,
    // or nothing when it may be stored; the record is filled only then.
    std::optional<std::string> fillMember(const std::string& row, const std::string& path, std::uint64_t size);

private:
    FirEntryHeader header_;
    std::unordered_set<std::string> storedNames_;
};

} // namespace dromlet
