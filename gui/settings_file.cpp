/*
 * Reads and writes the settings as raw bytes, leaving their meaning to the caller. Reading loads
 * the whole file and splits it into lines; writing puts out the content as given. Host errors from
 * opening, reading or creating the file are turned into SettingsError with the path and the cause
 * in the text.
 */
#include "gui/settings_file.h"

#include "host/file_system.h"
#include "host/io_error.h"

#include <QDir>
#include <QFileInfo>

namespace dromlet::gui {
namespace {

std::string hostPath(const QString& path)
{
    return QDir::toNativeSeparators(path).toLocal8Bit().toStdString();
}

// The error's own description without what would clash with the full stop
// the error box adds.
QString description(const host::IoError& error)
{
    // A text such as "Access is denied." followed by a line end is cut to "Access is denied", so
    // the box shows one full stop.
    QString text = QString::fromLocal8Bit(error.what());
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'.')) text.chop(1);
    return text;
}

SettingsError fileError(const char* what, const QString& path, const host::IoError& error)
{
    // One arg call fills all three places in a single pass, so a "%2" inside the path is not taken
    // for a place.
    const QString text = QStringLiteral("%1 \"%2\". %3")
                             .arg(QLatin1String(what), QDir::toNativeSeparators(path), description(error));
    return SettingsError(text.toLocal8Bit().toStdString());
}

} // namespace

QList<QByteArray> splitSettingsLines(const QByteArray& content)
{
    const qsizetype nul = content.indexOf('\0');
    const qsizetype end = nul < 0 ? content.size() : nul;
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = content[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.append(content.mid(start, i - start));
        // CR LF is skipped as one line end: "a", CR LF, LF, "b" gives the lines "a", "" and "b".
        i += (c == '\r' && i + 1 < end && content[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < end) lines.append(content.mid(start, end - start));
    return lines;
}

std::optional<QList<QByteArray>> readSettingsLines(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return std::nullopt;
    QByteArray content;
    try {
        const auto file = host::openForReading(hostPath(path));
        const std::uint64_t size = file->size();
        content.resize(static_cast<qsizetype>(size));
        // Cuts the buffer to the bytes really read, so the unfilled rest is not split into lines.
        content.resize(static_cast<qsizetype>(file->read(content.data(), content.size())));
        file->close();
    } catch (const host::IoError& error) {
        throw fileError("Cannot open file", path, error);
    }
    return splitSettingsLines(content);
}

void writeSettingsFile(const QString& path, const QByteArray& content)
{
    std::unique_ptr<host::File> file;
    try {
        file = host::createAlways(hostPath(path));
    } catch (const host::IoError& error) {
        throw fileError("Cannot create file", path, error);
    }
    const auto count = static_cast<std::size_t>(content.size());
    if (file->write(content.constData(), count) != count) throw SettingsError("Stream write error");
    file->close();
}

SettingsError missingLine(int index)
{
    return SettingsError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace dromlet::gui
