#pragma once

// What each host's backend gives the name codec (name_codec.h): the plain
// conversions between UTF-8 and a Windows code page, each refusing what it
// cannot convert rather than putting a stand-in character or a look-alike.
// The codec adds the checks both hosts share.

#include <optional>
#include <string>
#include <string_view>

namespace dromlet::host::code_page {

// The code page stored names are read in where none was chosen.
int hostDefault();

// Whether a pack writes names in the code page where none was chosen
// (Windows), rather than as their UTF-8 bytes.
bool writtenByDefault();

// Whether this host converts text of `codePage` (never 65001, UTF-8, which
// the codec takes itself).
bool converts(int codePage);

// Text of `codePage` as UTF-8, and back; nothing for a byte or character
// the other side does not hold.
std::optional<std::string> toUtf8(std::string_view bytes, int codePage);
std::optional<std::string> fromUtf8(std::string_view name, int codePage);

#ifdef _WIN32
// Whether the system's conversions of `codePage` to bytes take no flags and
// no default character.
bool takesNoFlags(unsigned codePage);

// UTF-8 `text` in `codePage` as the system's own files are written (the
// ANSI code page's, for config.txt): "?" for each character it cannot hold
// exactly; nothing when the system does not convert it at all.
std::optional<std::string> systemTextFromUtf8(std::string_view text, int codePage);
#endif

} // namespace dromlet::host::code_page
