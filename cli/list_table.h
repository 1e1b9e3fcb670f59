#pragma once

#include "cli/output.h"
#include "container/listing.h"

#include <string>
#include <vector>

namespace dromlet::cli {

// `fir list` on a terminal: a header row, then one row per record with its
// size right-aligned and its kind, ident and file name each padded to the
// widest entry of its column as the terminal shows it (accented letters one
// column, wide East Asian characters two, escaped bytes as their escape);
// the signature record is marked as such. Lines end in "\n".
Text listTable(const std::vector<RecordInfo>& records);

// `fir list` elsewhere (a pipe, a file): one line per record, the size
// right-aligned in 10 columns, the kind padded to 10 bytes and the ident to
// 32, each followed by two blanks, then the file name; controls escaped.
Text listLine(const RecordInfo& record);

} // namespace dromlet::cli
