// Directory search on POSIX, listing a folder in the order Windows lists it,
// so that a folder packs to the same bytes on every host.

#include "host/path_safety.h"
#include "host/posix_file.h"
#include "host/test_hooks.h"
#include "host/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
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
// beyond every character's, so names of any bytes compare by one rule. The
// units are written as bytes that compare as the units do: an ASCII capital
// as its one byte, any other unit (0x20000 or more) as four bytes, big end
// first, the first at 0x80 or above. Two names' keys then compare as
// strings, a key that is a beginning of another first.
std::string orderKey(const std::string& name)
{
    std::string key;
    key.reserve(name.size());
    const auto put = [&key](std::uint32_t unit) {
        if (unit < (0x80u << 10) && (unit & 0x3FF) == 0) {
            key += static_cast<char>(unit >> 10);
            return;
        }
        unit |= 0x80000000u;
        for (int shift = 24; shift >= 0; shift -= 8) key += static_cast<char>((unit >> shift) & 0xFF);
    };
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80) {
            key += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
            ++at;
        } else if (const std::optional<Utf8Character> character = decodeUtf8(name, at)) {
            put(orderOf(character->code));
            at += character->length;
        } else {
            // A low surrogate's place, which no character takes.
            put((0xDC00u + byte) << 10);
            ++at;
        }
    }
    return key;
}

// Windows lists a folder in an order close to this one: letters compared as
// capitals, so "_x" follows "Zeta" and "папка" comes before "Прошивка";
// a name that is a beginning of another first; ties by byte order.
struct Listed {
    std::string key;
    DirEntry entry;
};

bool listedBefore(const Listed& a, const Listed& b)
{
    if (const int order = a.key.compare(b.key); order != 0) return order < 0;
    return a.entry.name < b.entry.name;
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
    std::vector<Listed> entries;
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
        std::string key = orderKey(name);
        entries.push_back({std::move(key), {std::move(name), directory ? kAttrDirectory : 0u}});
    }
    ::closedir(dir);

    // Sorted by reference: the entries themselves move once, into the listing.
    std::vector<Listed*> order;
    order.reserve(entries.size());
    for (Listed& listed : entries) order.push_back(&listed);
    std::sort(order.begin(), order.end(), [](const Listed* a, const Listed* b) { return listedBefore(*a, *b); });
    std::vector<DirEntry> listing;
    listing.reserve(entries.size() + 2);
    if (detail::listedAsDriveRoot(folder)) hasDot = hasDotDot = false;
    if (hasDot && matches(mask, ".")) listing.push_back({".", kAttrDirectory});
    if (hasDotDot && matches(mask, "..")) listing.push_back({"..", kAttrDirectory});
    for (Listed* listed : order) listing.push_back(std::move(listed->entry));
    if (listing.empty()) return nullptr;

    auto search = std::make_unique<PosixDirSearch>(std::move(listing));
    search->next(first);
    return search;
}

} // namespace dromlet::host
