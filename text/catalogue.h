#pragma once

// A compiled catalogue (gettext's .mo format) built into the program, and
// the lookup of a described text in it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace dromlet::text {

struct BuiltInCatalogue {
    const char* code;            // "en"
    const unsigned char* bytes;  // the .mo file as msgfmt wrote it
    std::size_t size;
};

// The catalogues the build put into this program (written by the build from
// po/*.po, in the order of the build's list).
std::span<const BuiltInCatalogue> builtInCatalogues();

// Reads a .mo file's bytes in place: its originals are sorted (msgfmt sorts
// them), so a lookup is a binary search. Bytes that are not a whole, sound
// .mo file give a catalogue without texts.
class Catalogue {
public:
    Catalogue() = default;
    Catalogue(const unsigned char* bytes, std::size_t size);

    // The translation of `original`, a NUL-terminated string inside the
    // catalogue's bytes; nullptr where the catalogue has none, or an empty one.
    const char* find(std::string_view original) const;

    // The number of texts, the header entry included.
    std::uint32_t count() const { return count_; }

private:
    std::uint32_t word(std::size_t offset) const;
    // The string a table entry points at, or nullopt-like empty data with
    // `ok` false when it lies outside the bytes.
    bool string(std::size_t table, std::uint32_t index, std::string_view& text) const;

    const unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
    bool swapped_ = false;  // written on a machine of the other byte order
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

} // namespace dromlet::text
