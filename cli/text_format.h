#pragma once

#include <string>
#include <string_view>

namespace dromlet::cli {

// A field for a terminal line: control bytes (below 0x20 and 0x7F) become
// "\xHH"; every other byte stays as it is.
std::string escapeControls(std::string_view text);

// A JSON string literal, quotes included. Valid UTF-8 passes through; a byte
// that is not part of valid UTF-8 is read as Latin-1, so the output is
// always valid JSON.
std::string jsonString(std::string_view text);

} // namespace dromlet::cli
