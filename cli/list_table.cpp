/*
 * Formats container records either as a table with measured columns or as lines with fixed ones.
 * ListTable works in two phases: add() measures and holds rows until there are enough, then
 * flushHeld() fixes the widths and releases them under the header, and later rows go straight
 * through line(). finish() must follow the last add(), or rows still held are never written.
 * listLine() keeps no state.
 */
#include "cli/list_table.h"

#include "cli/text_format.h"
#include "host/name_codec.h"
#include "text/text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace dromlet::cli {
namespace {

// Only marked here: the lookup by text::tr waits until the row is built, after main() has chosen
// the language.
constexpr const char* kSignatureMark = text::marked("(signature record)");
constexpr const char* kGap = "  ";

std::string padded(std::string text, std::size_t width, std::size_t columns)
{
    // The test keeps the unsigned subtraction from wrapping when the text is already wider than
    // its column.
    if (width < columns) text.append(columns - width, ' ');
    return text;
}

// The header row, words of the program's own on a terminal (a pipe or a file
// gets no header).
constexpr std::array<const char*, 4> kHeader = {text::marked("SIZE"), text::marked("KIND"), text::marked("IDENT"),
                                                text::marked("FILE NAME")};

std::string headerWord(std::size_t column)
{
    return text::tr(kHeader[column]);
}

} // namespace

ListTable::ListTable(std::size_t widthRows) : widthRows_(widthRows)
{
    // Starting from the header words keeps a column at least as wide as its heading, however short
    // its entries.
    for (std::size_t i = 0; i < 4; ++i) widths_[i] = displayWidth(headerWord(i));
}

Text ListTable::add(const RecordInfo& record)
{
    const auto cell = [](const std::string& text) {
        Cell c{escapeForTable(text), 0};
        // Measured after escaping, because an escape takes more columns than the byte it stands
        // for.
        c.width = displayWidth(c.text);
        return c;
    };
    Row row = {cell(std::to_string(record.size)), cell(std::string(record.kindRead())),
               cell(host::shownStoredName(record.identRead())),
               cell(host::shownStoredName(record.fileName))};
    if (widthsFixed_) return line(row, record.signature, true);
    for (std::size_t i = 0; i < 4; ++i) widths_[i] = std::max(widths_[i], row[i].width);
    held_.emplace_back(std::move(row), record.signature);
    // The current row is already held here, so with widthRows 1000 the thousandth call returns the
    // header and all 1000 rows.
    return held_.size() >= widthRows_ ? flushHeld() : Text();
}

Text ListTable::finish()
{
    // A listing without records still gets its header here; a second call returns nothing.
    return widthsFixed_ ? Text() : flushHeld();
}

Text ListTable::flushHeld()
{
    widthsFixed_ = true;
    Row header;
    for (std::size_t i = 0; i < 4; ++i) header[i] = {headerWord(i), displayWidth(headerWord(i))};
    Text out = line(header, false, false);
    for (const auto& [row, signature] : held_) out += line(row, signature, true);
    held_.clear();
    held_.shrink_to_fit();
    return out;
}

// Every cell of a record's row is a name from the container; the header row
// and the sizes are the program's own words. Built in place: a listing of
// many records writes many rows.
Text ListTable::line(const Row& row, bool signature, bool names) const
{
    using host::TextEncoding;
    const TextEncoding field = names ? TextEncoding::Local : TextEncoding::Utf8;
    // A row written after the widths are fixed may hold a longer size. With a column of 4, "42"
    // gets two blanks and "123456" none, where a plain subtraction would wrap.
    const std::size_t sizeWidth = std::max(widths_[0], row[0].width);
    Text text;
    text.append(std::string(sizeWidth - row[0].width, ' '), TextEncoding::Utf8);
    text.append(row[0].text, TextEncoding::Utf8);
    for (std::size_t i = 1; i < 3; ++i) {
        text.append(kGap, TextEncoding::Utf8);
        text.append(row[i].text, field);
        if (row[i].width < widths_[i]) text.append(std::string(widths_[i] - row[i].width, ' '), field);
    }
    text.append(kGap, TextEncoding::Utf8);
    // The last column is not padded, so the signature mark follows the name directly.
    text.append(row[3].text, field);
    if (signature) {
        text.append(kGap, TextEncoding::Utf8);
        text.append(text::tr(kSignatureMark), TextEncoding::Utf8);
    }
    text.append("\n", TextEncoding::Utf8);
    return text;
}

Text listTable(const std::vector<RecordInfo>& records, std::size_t widthRows)
{
    ListTable table(widthRows);
    Text out;
    for (const RecordInfo& record : records) out += table.add(record);
    return out + table.finish();
}

Text listLine(const RecordInfo& record)
{
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminating null, so it
    // fits.
    char size[16];
    std::snprintf(size, sizeof size, "%10d", record.size);
    // Padded by bytes, as the fields are stored.
    const auto pad = [](std::string field, std::size_t width) { return padded(field, field.size(), width); };
    return Text(std::string(size) + kGap) + Text::name(pad(escapeControls(record.kindRead()), 10)) + kGap +
           Text::name(pad(escapeControls(host::shownStoredName(record.identRead())), 32)) + kGap +
           Text::name(escapeControls(host::shownStoredName(record.fileName))) +
           "\n";
}

} // namespace dromlet::cli
