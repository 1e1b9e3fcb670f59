// Directory search on POSIX, listing a folder in the order Windows lists it,
// so that a folder packs to the same bytes on every host.

#include "host/path_safety.h"
#include "host/posix_file.h"
#include "host/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace dromlet::host {
namespace {

bool matches(const std::string& mask, const std::string& name)
{
    // As on Windows, "*.*" also matches names without a dot.
    if (mask == "*" || mask == "*.*") return true;
    return ::fnmatch(mask.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

// A character's place in Windows' order: its capital, by its UTF-16 code
// units (a character beyond U+FFFF by its high surrogate first).
std::uint32_t orderOf(char32_t character)
{
    const char32_t capital = windowsCapital(character);
    if (capital < 0x10000) return capital << 10;
    return ((0xD800 + ((capital - 0x10000) >> 10)) << 10) | ((capital - 0x10000) & 0x3FF);
}

// The units `name` is ordered by: each character as its capital's place
// (orderOf), each byte that is not part of valid UTF-8 a unit of its own
// beyond every character's, so names of any bytes compare by one rule.
std::vector<std::uint32_t> orderKey(const std::string& name)
{
    std::vector<std::uint32_t> key;
    key.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        if (const std::optional<Utf8Character> character = decodeUtf8(name, at)) {
            key.push_back(orderOf(character->code));
            at += character->length;
        } else {
            // A low surrogate's place, which no character takes.
            key.push_back((0xDC00u + static_cast<unsigned char>(name[at])) << 10);
            ++at;
        }
    }
    return key;
}

// Windows lists a folder in an order close to this one: letters compared as
// capitals, so "_x" follows "Zeta" and "папка" comes before "Прошивка";
// a name that is a beginning of another first; ties by byte order.
bool listedBefore(const std::vector<std::uint32_t>& aKey, const std::string& a, const std::vector<std::uint32_t>& bKey,
                  const std::string& b)
{
    if (aKey != bKey) return std::lexicographical_compare(aKey.begin(), aKey.end(), bKey.begin(), bKey.end());
    return a < b;
}

class PosixDirSearch final : public DirSearch {
public:
    explicit PosixDirSearch(std::vector<DirEntry> entries) : entries_(std::move(entries)) {}

    bool next(DirEntry& entry) override
    {
        if (position_ >= entries_.size()) return false;
        entry = std::move(entries_[position_++]);
        return true;
    }

private:
    std::vector<DirEntry> entries_;
    std::size_t position_ = 0;
};

} // namespace

FolderKey checkListable(const std::string& folder)
{
    // Named as the user gave it, without the separator the start action
    // appended.
    std::string shown = folder;
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    DIR* dir = ::opendir(folder.c_str());
    // A missing folder is a missing step, whether or not its parent is.
    if (dir == nullptr) posix::failInFolder(errno, shown);
    // The folder opened, not the path looked at again: a link was followed.
    struct stat st {};
    const int err = ::fstat(::dirfd(dir), &st) == 0 ? 0 : errno;
    ::closedir(dir);
    if (err != 0) posix::fail(err, shown);
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::unique_ptr<DirSearch> findFirst(const std::string& pattern, DirEntry& first)
{
    const auto slash = pattern.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);

    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return nullptr;
    std::vector<DirEntry> entries;
    bool hasDot = false;
    bool hasDotDot = false;
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == ".") { hasDot = true; continue; }
        if (name == "..") { hasDotDot = true; continue; }
        if (!matches(mask, name)) continue;
        // A link to a folder is listed as the folder it leads to, as Windows
        // lists a folder link; a link that leads nowhere is a plain entry.
        bool directory = d->d_type == DT_DIR;
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st {};
            directory = ::fstatat(::dirfd(dir), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::move(name), directory ? kAttrDirectory : 0u});
    }
    ::closedir(dir);

    std::vector<std::pair<std::vector<std::uint32_t>, DirEntry>> keyed;
    keyed.reserve(entries.size());
    for (DirEntry& entry : entries) {
        std::vector<std::uint32_t> key = orderKey(entry.name);
        keyed.emplace_back(std::move(key), std::move(entry));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return listedBefore(a.first, a.second.name, b.first, b.second.name);
    });
    entries.clear();
    for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
    std::vector<DirEntry> listing;
    listing.reserve(entries.size() + 2);
    if (hasDot && matches(mask, ".")) listing.push_back({".", kAttrDirectory});
    if (hasDotDot && matches(mask, "..")) listing.push_back({"..", kAttrDirectory});
    std::move(entries.begin(), entries.end(), std::back_inserter(listing));
    if (listing.empty()) return nullptr;

    auto search = std::make_unique<PosixDirSearch>(std::move(listing));
    search->next(first);
    return search;
}

} // namespace dromlet::host
