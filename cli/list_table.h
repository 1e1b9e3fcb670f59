#pragma once

#include "cli/output.h"
#include "container/listing.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace dromlet::cli {

// `fir list` on a terminal: a header row, then one row per record with its
// size right-aligned and its kind, ident and file name each padded to the
// widest entry of its column as the terminal shows it (accented letters one
// column, wide East Asian characters two, escaped bytes as their escape);
// the signature record is marked as such. Lines end in "\n".
//
// The widths are taken from the first `widthRows` records: their rows are
// held until then, and every later row is written at once in those widths
// (a longer field pushes the rest of its line along), so memory stays the
// same however many records follow.
class ListTable {
public:
    static constexpr std::size_t kWidthRows = 1000;

    explicit ListTable(std::size_t widthRows = kWidthRows);

    // What is to be written for `record` now: nothing while the first rows
    // are held; the header and those rows once the last of them comes; the
    // record's own row after that.
    Text add(const RecordInfo& record);
    // The header and the rows still held, when fewer records came than
    // widthRows; nothing otherwise.
    Text finish();

private:
    struct Cell {
        std::string text;
        std::size_t width;
    };
    using Row = std::array<Cell, 4>;

    Text line(const Row& row, bool signature, bool names) const;
    Text flushHeld();

    std::size_t widthRows_;
    bool widthsFixed_ = false;
    std::array<std::size_t, 4> widths_{};
    std::vector<std::pair<Row, bool>> held_;  // each row, and whether it is the signature record's
};

// The whole table of `records`, as ListTable writes it.
Text listTable(const std::vector<RecordInfo>& records, std::size_t widthRows = ListTable::kWidthRows);

// `fir list` elsewhere (a pipe, a file): one line per record, the size
// right-aligned in 10 columns, the kind padded to 10 bytes and the ident to
// 32, each followed by two blanks, then the file name; controls escaped.
Text listLine(const RecordInfo& record);

} // namespace dromlet::cli
