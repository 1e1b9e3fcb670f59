#include "host/wide_names_win32.h"
#include "host/io_error.h"
#include "host/path_safety.h"
#include "host/source_folder.h"
#include "host/win32_file.h"

namespace dromlet::host {
namespace {

// The key of the folder at `path`, when it can be opened.
std::optional<FolderKey> keyOf(const std::string& path)
{
    const std::optional<std::wstring> wide = widePath(path);
    FolderKey key;
    if (!wide || win32::folderKeyOf(*wide, key) != 0) return std::nullopt;
    return key;
}

// A row is already a Windows path relative to the folder, and Windows names
// hold no "\": a member's path is its folder's and its row joined, and
// reaches nothing outside the folder but through a link the scan followed.
class Win32SourceFolder final : public SourceFolder {
public:
    Win32SourceFolder(std::string text, FolderKey key) : text_(std::move(text)), key_(key) {}

    std::unique_ptr<File> openForReading(const std::string& row) override
    {
        return host::openForReading(pathOf(row));
    }

    std::optional<std::uint64_t> regularFileSize(const std::string& row) override
    {
        return host::regularFileSize(pathOf(row));
    }

    RowState look(const std::string& row) override
    {
        RowState state;
        const std::optional<std::wstring> wide = widePath(pathOf(row));
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!wide || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
            state.trouble = RowState::Trouble::Unreadable;
            const DWORD error = wide ? ::GetLastError() : ERROR_INVALID_NAME;
            try {
                win32::fail(error, pathOf(row));
            } catch (const IoError& thrown) {
                state.code = thrown.code();
                state.systemNumber = thrown.systemNumber();
            }
            return state;
        }
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            state.trouble = RowState::Trouble::Folder;
            return state;
        }
        state.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return state;
    }

    bool isEntry(const std::string& row, const std::string& path) override
    {
        const auto separator = path.find_last_of("\\/");
        const std::string last = separator == std::string::npos ? path : path.substr(separator + 1);
        const auto rowSeparator = row.find_last_of('\\');
        const std::string rowLast = rowSeparator == std::string::npos ? row : row.substr(rowSeparator + 1);
        if (windowsNameKey(last) != windowsNameKey(rowLast)) return false;
        const std::optional<FolderKey> rowFolder =
            rowSeparator == std::string::npos ? std::optional(key_) : keyOf(pathOf(row.substr(0, rowSeparator)));
        const std::string parent = separator == std::string::npos ? "." : path.substr(0, separator + 1);
        return rowFolder && keyOf(parent) == rowFolder;
    }

    // Compat: the doubled "\", as the packer always has.
    std::string pathOf(const std::string& row) const override { return text_ + "\\" + row; }

private:
    std::string text_;
    FolderKey key_;
};

} // namespace

std::unique_ptr<SourceFolder> openSourceFolder(const std::string& folder)
{
    const FolderKey key = checkListable(folder);
    return std::make_unique<Win32SourceFolder>(folder, key);
}

} // namespace dromlet::host
