#include "host/temporary_name.h"

#include <cstdio>
#include <random>

namespace dromlet::host::detail {

std::string temporaryFileName()
{
    // One generator a thread: worker threads make temporary files at once.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(generator()));
    return std::string(".fir-") + suffix + ".part";
}

} // namespace dromlet::host::detail
