#include "form/settings_file.h"

#include "host/file_system.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/path_syntax.h"
#include "text/text.h"

#include <filesystem>
#include <string_view>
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

SettingsError openError(const std::string& path, const host::IoError& error)
{
    return SettingsError(text::trFormat("Cannot open file \"%1\". %2", {path, description(error)}));
}

SettingsError createError(const std::string& path, const host::IoError& error)
{
    return SettingsError(text::trFormat("Cannot create file \"%1\". %2", {path, description(error)}));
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
    const auto status = std::filesystem::status(std::filesystem::path(std::u8string(path.begin(), path.end())), error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return std::nullopt;
    std::string content;
    try {
        // A link of that name is no settings file of this folder: whatever it
        // leads to stays unread, and the close puts a file in its place.
        const auto file = host::openForReadingUnlessLink(path);
        if (!file) return std::nullopt;
        content.resize(static_cast<std::size_t>(file->size()));
        content.resize(file->read(content.data(), content.size()));
        file->close();
    } catch (const host::IoError& ioError) {
        throw openError(path, ioError);
    }
    return splitSettingsLines(host::fromSystemText(content));
}

void writeSettingsFile(const std::string& path, const std::string& content)
{
    // Written beside it and renamed over it: a failure on the way leaves the
    // earlier settings whole, and a link of that name is replaced, never
    // written through.
    // `path` is a host path: on POSIX "\" is a character of a name.
    const std::string_view separators = host::folderSeparator() == '/' ? "/" : "\\/";
    const std::size_t separator = path.find_last_of(separators);
    std::string folder = separator == std::string::npos ? std::string(".") : path.substr(0, separator);
    // A root keeps its separator: "/", "C:\".
    if (separator != std::string::npos && (folder.empty() || folder.back() == ':')) folder += path[separator];
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    // Converted before anything is written: a conversion that fails writes
    // no file, never an empty or a partial one.
    const std::optional<std::string> converted = host::toSystemText(content);
    if (!converted) throw SettingsError(text::tr("Stream write error"));
    const std::string& bytes = *converted;
    std::unique_ptr<host::Folder> settingsFolder;
    std::unique_ptr<host::Replacement> replacement;
    try {
        settingsFolder = host::openFolder(folder);
        replacement = settingsFolder->createReplacement(name);
    } catch (const host::IoError& error) {
        throw createError(path, error);
    }
    try {
        if (replacement->file().write(bytes.data(), bytes.size()) != bytes.size())
            throw SettingsError(text::tr("Stream write error"));
        // The data, then the name, on the disk before the program goes on:
        // a power cut after the window closed finds the settings whole.
        replacement->commit();
        settingsFolder->flushNames();
    } catch (const host::IoError& error) {
        // An earlier file that may not be replaced can be found only now;
        // a write refused (past the file size limit) or a flush that failed
        // is told as the file that could not be made.
        throw createError(path, error);
    }
}

SettingsError missingLine(int index)
{
    return SettingsError(text::trFormat("List index out of bounds (%1)", {std::to_string(index)}));
}

} // namespace dromlet::form
