#pragma once

// How many worker threads the engine's pack and unpack use beside the thread
// that calls them. 0 is the one-thread path: no worker is started and the
// calling thread does all the work itself.

#include <cstdlib>
#include <string_view>

namespace dromlet {

// The counts chosen by measurement on a two-core machine (bench/README.md
// says why): a pack's workers open and read members, so two keep the writer
// fed; an unpack's worker creates and writes files while the calling thread
// gives them their names in order, and a second one only adds contention.
inline constexpr int kPackWorkerThreads = 2;
inline constexpr int kUnpackWorkerThreads = 1;

// The number of worker threads to use, `chosen` unless the environment
// variable DROMLET_WORKER_THREADS (a whole number >= 0; 0 means no workers)
// overrides it; that exists for the benchmark and the tests only, and
// anything else in it is ignored.
inline int workerThreads(int chosen)
{
    const char* text = std::getenv("DROMLET_WORKER_THREADS");
    if (text == nullptr || *text == '\0')
        return chosen;
    int count = 0;
    for (const char c : std::string_view(text)) {
        if (c < '0' || c > '9')
            return chosen;
        count = count * 10 + (c - '0');
        if (count > 64)
            return 64;
    }
    return count;
}

} // namespace dromlet
