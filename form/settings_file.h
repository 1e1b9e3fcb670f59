#pragma once

// "config.txt": the two paths and the three choices of the main window, five
// lines of 8-bit text ended by CR LF.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dromlet::form {

inline constexpr const char* kSettingsFileName = "config.txt";

// A failure to read or write the settings file, with the text the error box
// shows.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits at CR LF, a lone CR and a lone LF (so LF CR is two line ends with
// an empty line between). The text ends at its first NUL; a line end at the
// very end opens no further line. Lines are not trimmed.
std::vector<std::string> splitSettingsLines(std::string_view content);

// The lines of the settings file at `path`, or nothing when no such file
// exists (a folder of that name does not count, nor a link: what it leads to
// is never read). A file that exists but cannot be read throws
// "Cannot open file \"%s\". %s".
std::optional<std::vector<std::string>> readSettingsLines(const std::string& path);

// Writes `content` as the file at `path`: into a new file beside it that
// takes the name once complete, so that a failure keeps the earlier file
// whole; a link of that name is replaced by the file, never written through.
// Throws "Cannot create file \"%s\". %s" when it cannot be created or may not
// take the name and "Stream write error" when not all of it was written.
void writeSettingsFile(const std::string& path, const std::string& content);

// "List index out of bounds (%d)": the error for a line the file lacks,
// counted from 0.
SettingsError missingLine(int index);

} // namespace dromlet::form
