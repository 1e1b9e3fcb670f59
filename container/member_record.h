#pragma once

// What the packer writes into a record, and how a reader tells the signature
// record from a member's. FORMAT.md describes both.

#include "container/fir_entry_header.h"

#include <cstdint>
#include <string>

namespace dromlet {

// The longest name a record's `FileName` field holds whole (without a NUL).
inline constexpr std::size_t kLongestStoredName = fir_layout::kFileNameWidth;

// Fills the signature record that begins every container.
void fillSignature(FirEntryHeader& record);

// Fills the record of the member listed as `row` (its path relative to the
// packed folder, steps joined by "\", in the bytes stored for it: see
// host/name_codec.h) with `size` bytes. `Kind` is set for
// three extensions of the member's own name only; for any other the field
// keeps the text of the record written before (Compat: readers of the format
// expect the carried-over text). `Ident` is the own name without its last
// dot, `FileName` the row itself: the path the member comes back under.
void fillMember(FirEntryHeader& record, const std::string& row, std::int32_t size);

// Whether `record` is the signature record: the texts of fillSignature and
// no data. Any other record makes a file when unpacked, an empty one too.
bool isSignature(const FirEntryHeader& record);

// Whether unpacking makes a file of the record: every record but the
// signature, a member without data an empty file.
inline bool recordMakesFile(const FirEntryHeader& record)
{
    return !isSignature(record);
}

} // namespace dromlet
