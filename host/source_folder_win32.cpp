#include "host/ansi_names_win32.h"
#include "host/io_error.h"
#include "host/path_safety.h"
#include "host/source_folder.h"

#include <windows.h>

namespace dromlet::host {
namespace {

// Where a folder lies: its volume and its index there.
struct FolderId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FolderId&) const = default;
};

// The volume and index of the folder at `path`, when it can be opened.
std::optional<FolderId> folderId(const std::string& path)
{
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return std::nullopt;
    const HANDLE handle = ::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    return FolderId{info.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Windows names hold no "\", so a member's path is its folder's and its name
// joined: it cannot reach another folder.
class Win32SourceFolder final : public SourceFolder {
public:
    explicit Win32SourceFolder(std::string text) : text_(std::move(text)), id_(folderId(text_)) {}

    std::unique_ptr<File> openForReading(const std::string& name) override
    {
        return host::openForReading(pathOf(name));
    }

    std::optional<std::uint64_t> regularFileSize(const std::string& name) override
    {
        return host::regularFileSize(pathOf(name));
    }

    bool isEntry(const std::string& name, const std::string& path) override
    {
        const auto separator = path.find_last_of("\\/");
        const std::string last = separator == std::string::npos ? path : path.substr(separator + 1);
        if (windowsNameKey(last) != windowsNameKey(name) || !id_) return false;
        const std::string parent = separator == std::string::npos ? "." : path.substr(0, separator + 1);
        return folderId(parent) == id_;
    }

    // Compat: the doubled "\", as the packer always has.
    std::string pathOf(const std::string& name) const override { return text_ + "\\" + name; }

private:
    std::string text_;
    std::optional<FolderId> id_;
};

} // namespace

std::unique_ptr<SourceFolder> openSourceFolder(const std::string& folder)
{
    checkListable(folder);
    return std::make_unique<Win32SourceFolder>(folder);
}

} // namespace dromlet::host
