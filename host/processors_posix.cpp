/*
 * Counts the processors in the calling thread's affinity mask, or takes the standard library's
 * figure when the mask cannot be read.
 */
#include "host/processors.h"

#include <sched.h>

#include <cerrno>

#include <thread>

namespace dromlet::host {

int usableProcessors()
{
    // The set grows until it holds every processor the kernel knows of.
    for (std::size_t count = 1024; count <= (1u << 20); count *= 2) {
        cpu_set_t* set = CPU_ALLOC(count);
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(count);
        CPU_ZERO_S(size, set);
        const bool known = ::sched_getaffinity(0, size, set) == 0;
        const int usable = known ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (known) return usable > 0 ? usable : 1;
        // EINVAL means the set is smaller than the kernel's mask, so 1024 is followed by 2048;
        // another error ends the search.
        if (errno != EINVAL) break;
    }
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? static_cast<int>(reported) : 1;
}

} // namespace dromlet::host
