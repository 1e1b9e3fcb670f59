#pragma once

#include <optional>
#include <string_view>

namespace dromlet {

// Why a member name read from a container must not be unpacked, or nothing
// when it may. A name is always taken relative to the destination folder;
// "\" and "/" both count as separators.
std::optional<std::string_view> memberNameRefusal(std::string_view name);

} // namespace dromlet
