#include "form/settings_file.h"

#include "host/file_system.h"
#include "host/io_error.h"

#include <filesystem>
#include <system_error>

namespace dromlet::form {
namespace {

// The error's own description without what would clash with the full stop
// the error box adds.
std::string description(const host::IoError& error)
{
    std::string text = error.what();
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) text.pop_back();
    return text;
}

SettingsError fileError(const char* what, const std::string& path, const host::IoError& error)
{
    return SettingsError(std::string(what) + " \"" + path + "\". " + description(error));
}

} // namespace

std::vector<std::string> splitSettingsLines(std::string_view content)
{
    const std::size_t end = std::min(content.find('\0'), content.size());
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < end) {
        const char c = content[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(content.substr(start, i - start));
        i += (c == '\r' && i + 1 < end && content[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < end) lines.emplace_back(content.substr(start, end - start));
    return lines;
}

std::optional<std::vector<std::string>> readSettingsLines(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return std::nullopt;
    std::string content;
    try {
        const auto file = host::openForReading(path);
        content.resize(static_cast<std::size_t>(file->size()));
        content.resize(file->read(content.data(), content.size()));
        file->close();
    } catch (const host::IoError& ioError) {
        throw fileError("Cannot open file", path, ioError);
    }
    return splitSettingsLines(content);
}

void writeSettingsFile(const std::string& path, const std::string& content)
{
    std::unique_ptr<host::File> file;
    try {
        file = host::createAlways(path);
    } catch (const host::IoError& error) {
        throw fileError("Cannot create file", path, error);
    }
    if (file->write(content.data(), content.size()) != content.size()) throw SettingsError("Stream write error");
    file->close();
}

SettingsError missingLine(int index)
{
    return SettingsError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace dromlet::form
