/*
 * Makes and recognises the fixed 26-character names of temporary files; both functions must agree
 * on the pattern.
 */
#include "host/temporary_name.h"

#include <cstdio>
#include <random>

namespace dromlet::host::detail {

std::string temporaryFileName()
{
    // One generator a thread: worker threads make temporary files at once.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char suffix[17];
    // Zero padding keeps the length fixed: 255 becomes "00000000000000ff".
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(generator()));
    return std::string(".fir-") + suffix + ".part";
}

bool isTemporaryFileName(std::string_view name)
{
    constexpr std::string_view start = ".fir-";
    constexpr std::string_view end = ".part";
    // The length is checked first, so the 16 digits lie exactly between both ends.
    if (name.size() != start.size() + 16 + end.size() || !name.starts_with(start) || !name.ends_with(end)) return false;
    for (const char c : name.substr(start.size(), 16))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace dromlet::host::detail
