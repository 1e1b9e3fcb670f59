/*
 * Reads and writes record fields in place in the byte array, independent of the host's byte order.
 */
#include "container/fir_entry_header.h"

#include <algorithm>
#include <cstring>

namespace dromlet {

std::string FirEntryHeader::text(std::size_t offset, std::size_t width) const
{
    const char* begin = bytes_.data() + offset;
    return std::string(begin, std::find(begin, begin + width, '\0'));
}

std::int32_t FirEntryHeader::readInt(std::size_t offset) const
{
    std::uint32_t value = 0;
    // Without the step through unsigned char, a byte of 0x80 or more could sign-extend and set all
    // higher bits.
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[offset + i])) << (8 * i);
    return static_cast<std::int32_t>(value);
}

void FirEntryHeader::writeInt(std::size_t offset, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void CopyToArray(std::string_view text, FirEntryHeader::Field field)
{
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
}

} // namespace dromlet
