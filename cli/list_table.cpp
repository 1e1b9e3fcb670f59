#include "cli/list_table.h"

#include "cli/text_format.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace dromlet::cli {
namespace {

constexpr const char* kSignatureMark = "(signature record)";
constexpr const char* kGap = "  ";

std::string padded(std::string text, std::size_t width, std::size_t columns)
{
    if (width < columns) text.append(columns - width, ' ');
    return text;
}

} // namespace

Text listTable(const std::vector<RecordInfo>& records)
{
    struct Cell {
        std::string text;
        std::size_t width;
    };
    const auto cell = [](const std::string& text) {
        Cell c{escapeForTable(text), 0};
        c.width = displayWidth(c.text);
        return c;
    };
    const std::array<Cell, 4> header = {cell("SIZE"), cell("KIND"), cell("IDENT"), cell("FILE NAME")};
    std::vector<std::array<Cell, 4>> rows;
    rows.reserve(records.size());
    std::array<std::size_t, 4> widths{};
    for (std::size_t i = 0; i < 4; ++i) widths[i] = header[i].width;
    for (const RecordInfo& record : records) {
        rows.push_back({cell(std::to_string(record.size)), cell(record.kind), cell(record.ident), cell(record.fileName)});
        for (std::size_t i = 0; i < 4; ++i) widths[i] = std::max(widths[i], rows.back()[i].width);
    }
    // Every cell of a record's row is a name from the container; the header
    // row and the sizes are the program's own words.
    const auto line = [&](const std::array<Cell, 4>& row, bool signature, bool names) {
        const auto field = [names](const std::string& text) { return names ? Text::name(text) : Text(text); };
        Text text = std::string(widths[0] - row[0].width, ' ') + row[0].text;
        for (std::size_t i = 1; i < 3; ++i) text += kGap + field(padded(row[i].text, row[i].width, widths[i]));
        text += kGap + field(row[3].text);
        if (signature) text += std::string(kGap) + kSignatureMark;
        return text + "\n";
    };
    Text out = line(header, false, false);
    for (std::size_t i = 0; i < rows.size(); ++i) out += line(rows[i], records[i].signature, true);
    return out;
}

Text listLine(const RecordInfo& record)
{
    char size[16];
    std::snprintf(size, sizeof size, "%10d", record.size);
    // Padded by bytes, as the fields are stored.
    const auto pad = [](std::string field, std::size_t width) { return padded(field, field.size(), width); };
    return Text(std::string(size) + kGap) + Text::name(pad(escapeControls(record.kind), 10)) + kGap +
           Text::name(pad(escapeControls(record.ident), 32)) + kGap + Text::name(escapeControls(record.fileName)) +
           "\n";
}

} // namespace dromlet::cli
