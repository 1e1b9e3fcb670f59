#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dromlet {

// Layout of the 152-byte record: the signature record that opens a
// container, and the record in front of each member's data. Integers are
// little-endian on every host; text fields hold 8-bit text followed by one
// NUL when shorter than the field. See FORMAT.md.
namespace fir_layout {
inline constexpr std::size_t kSizeOffset = 0;
inline constexpr std::size_t kSizeWidth = 4;
inline constexpr std::size_t kReservedOffset = 4;
inline constexpr std::size_t kReservedWidth = 4;
inline constexpr std::size_t kKindOffset = 8;
inline constexpr std::size_t kKindWidth = 32;
inline constexpr std::size_t kIdentOffset = 40;
inline constexpr std::size_t kIdentWidth = 32;
inline constexpr std::size_t kFileNameOffset = 72;
inline constexpr std::size_t kFileNameWidth = 80;
inline constexpr std::size_t kRecordSize = kFileNameOffset + kFileNameWidth;
} // namespace fir_layout

// One record, as the bytes that go into the file.
class FirEntryHeader {
public:
    using Field = std::span<char>;

    std::int32_t size() const { return readInt(fir_layout::kSizeOffset); }
    void setSize(std::int32_t value) { writeInt(fir_layout::kSizeOffset, value); }
    void setReserved(std::int32_t value) { writeInt(fir_layout::kReservedOffset, value); }

    Field kind() { return field(fir_layout::kKindOffset, fir_layout::kKindWidth); }
    Field ident() { return field(fir_layout::kIdentOffset, fir_layout::kIdentWidth); }
    Field fileName() { return field(fir_layout::kFileNameOffset, fir_layout::kFileNameWidth); }

    // A text field as a reader takes it: up to its first NUL, or whole.
    std::string kindText() const { return text(fir_layout::kKindOffset, fir_layout::kKindWidth); }
    std::string identText() const { return text(fir_layout::kIdentOffset, fir_layout::kIdentWidth); }
    std::string fileNameText() const { return text(fir_layout::kFileNameOffset, fir_layout::kFileNameWidth); }

    char* data() { return bytes_.data(); }
    const char* data() const { return bytes_.data(); }

private:
    Field field(std::size_t offset, std::size_t width) { return Field(bytes_.data() + offset, width); }
    std::string text(std::size_t offset, std::size_t width) const;
    std::int32_t readInt(std::size_t offset) const;
    void writeInt(std::size_t offset, std::int32_t value);

    std::array<char, fir_layout::kRecordSize> bytes_{};
};

static_assert(sizeof(FirEntryHeader) == fir_layout::kRecordSize && fir_layout::kRecordSize == 152);

// Stores `text` into `field` from its first byte, cut at the field's width.
// Adds nothing: a caller that wants a terminating NUL puts it into the text.
// The field's remaining bytes keep what they held.
void CopyToArray(std::string_view text, FirEntryHeader::Field field);

} // namespace dromlet
