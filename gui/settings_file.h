#pragma once

// "config.txt": the two paths and the three choices of the main window, five
// lines of 8-bit text ended by CR LF.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace dromlet::gui {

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
QList<QByteArray> splitSettingsLines(const QByteArray& content);

// The lines of the settings file at `path`, or nothing when no such file
// exists (a folder of that name does not count). A file that exists but
// cannot be read throws "Cannot open file \"%s\". %s".
std::optional<QList<QByteArray>> readSettingsLines(const QString& path);

// Creates or truncates the file at `path` and writes `content` in one write.
// Throws "Cannot create file \"%s\". %s" when it cannot be created and
// "Stream write error" when not all of it was written.
void writeSettingsFile(const QString& path, const QByteArray& content);

// "List index out of bounds (%d)": the error for a line the file lacks,
// counted from 0.
SettingsError missingLine(int index);

} // namespace dromlet::gui
