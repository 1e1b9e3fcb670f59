/*
 * Looks up translations in a compiled gettext catalogue held in memory, without copying any of it.
 * The constructor checks the header and that both tables lie inside the bytes, and only then
 * stores the count and table offsets. A lookup searches the sorted originals by halves, checks
 * each string it reads, and returns the translation stored at the same index.
 */
#include "text/catalogue.h"

#include <cstring>

namespace dromlet::text {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;
constexpr std::size_t kHeaderSize = 20;  // magic, revision, count, two table offsets

std::uint32_t swapped(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

} // namespace

Catalogue::Catalogue(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size)
{
    if (size_ < kHeaderSize) return;
    // swapped_ is still false here, so the magic is read in the machine's own order; a reversed
    // value turns swapping on for every later word.
    const std::uint32_t magic = word(0);
    if (magic != kMagic && magic != kSwappedMagic) return;
    swapped_ = magic == kSwappedMagic;
    const std::uint32_t count = word(8);
    const std::uint32_t originals = word(12);
    const std::uint32_t translations = word(16);
    const auto fits = [&](std::uint32_t table) {
        // Each entry takes 8 bytes. Dividing the space left keeps a huge count from overflowing:
        // with size 100 and table 28, 72 / 8 allows 9 entries and refuses 10.
        return table <= size_ && (size_ - table) / 8 >= count;
    };
    if (!fits(originals) || !fits(translations)) return;
    // Set only once both tables fit; after any earlier return the count stays 0 and find() gives
    // nullptr at once.
    count_ = count;
    originals_ = originals;
    translations_ = translations;
}

std::uint32_t Catalogue::word(std::size_t offset) const
{
    std::uint32_t v = 0;
    // Copied because the offset need not be aligned for a 32-bit read. The caller must keep offset
    // + 4 within the size.
    std::memcpy(&v, bytes_ + offset, sizeof v);
    return swapped_ ? swapped(v) : v;
}

bool Catalogue::string(std::size_t table, std::uint32_t index, std::string_view& text) const
{
    // An entry is the length, then the offset. With size 50 and offset 40, length 9 passes if byte
    // 49 is NUL, while length 10 leaves no room for the NUL.
    const std::uint32_t length = word(table + 8 * std::size_t{index});
    const std::uint32_t offset = word(table + 8 * std::size_t{index} + 4);
    // The string and the NUL after it lie inside the bytes.
    if (offset > size_ || size_ - offset <= length || bytes_[offset + length] != 0) return false;
    text = std::string_view(reinterpret_cast<const char*>(bytes_ + offset), length);
    return true;
}

const char* Catalogue::find(std::string_view original) const
{
    std::uint32_t low = 0;
    // The match, if any, lies in [low, high), so high starts one past the last index.
    std::uint32_t high = count_;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        std::string_view key;
        if (!string(originals_, middle, key)) return nullptr;
        // msgfmt sorts by the bytes, as strcmp does.
        const int order = key.compare(original);
        if (order < 0) {
            low = middle + 1;
        } else if (order > 0) {
            high = middle;
        } else {
            std::string_view translation;
            if (!string(translations_, middle, translation) || translation.empty()) return nullptr;
            return translation.data();
        }
    }
    return nullptr;
}

} // namespace dromlet::text
