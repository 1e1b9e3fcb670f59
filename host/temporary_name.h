#pragma once

// The name under which a replacement file is written until it is complete,
// the same on every host. Private to host/.

#include <string>
#include <string_view>

namespace dromlet::host::detail {

// ".fir-" followed by 16 random hexadecimal digits and ".part": a name no
// member is likely to have, hidden on POSIX by its leading dot. The caller
// tries another when the name is taken.
std::string temporaryFileName();

// Whether `name` is one that temporaryFileName() gives.
bool isTemporaryFileName(std::string_view name);

} // namespace dromlet::host::detail
