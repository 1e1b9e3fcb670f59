#pragma once

// How many worker threads the engine's pack and unpack use beside the thread
// that calls them. 0 is the one-thread path: no worker is started and the
// calling thread does all the work itself.

#include "host/file_system.h"
#include "host/processors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace dromlet {

// The count set by the environment variable DROMLET_WORKER_THREADS (a whole
// number >= 0, at most 64; 0 means no workers), which exists for the
// benchmark and the tests only; nothing when it is unset, empty or anything
// else.
inline std::optional<int> workerThreadsFromEnvironment()
{
    const char* text = std::getenv("DROMLET_WORKER_THREADS");
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    int count = 0;
    for (const char c : std::string_view(text)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        count = count * 10 + (c - '0');
        if (count > 64)
            return 64;
    }
    return count;
}

// The number of worker threads to use: `chosen` unless the environment
// overrides it (workerThreadsFromEnvironment).
inline int workerThreads(int chosen)
{
    return workerThreadsFromEnvironment().value_or(chosen);
}

// A pack of fewer members than this starts no worker of its own choice:
// handing so few members to threads costs more than they gain
// (bench/README.md, "Worker threads by the cores there are": a pack gained
// from 300 members on and lost a tenth to a fifth below). An unpack starts
// its workers at its second member whatever it holds: they are also what
// flushes its files in batches, which gains from the first few.
inline constexpr std::int64_t kFewestMembersForPackWorkers = 300;
// The files the process must still be able to open for a pack to start
// workers: what they and the read-ahead hold at most, with room to spare.
inline constexpr std::uint64_t kFilesLeftForPackWorkers = 32;

// The counts chosen by measurement (bench/README.md, "Worker threads by the
// cores there are"), by the processors this process may use. A pack's
// workers open and read members ahead of the one thread that writes the
// container: two on two processors, one for each processor beside the
// writer's up to four, which gained on four, eight and fifteen processors
// where six lost again.
inline int packWorkerThreadsFor(int processors)
{
    return std::clamp(processors - 1, 2, 4);
}

// An unpack's workers create and write files while the calling thread gives
// them their names in order: one on two processors (two only added
// contention there), two from four on, which gained on 200,000 files in
// 2,000 folders with four and eight processors, where four lost again.
inline int unpackWorkerThreadsFor(int processors)
{
    return processors < 4 ? 1 : 2;
}

// The workers for a pack of `members` files, and for the check of a
// container against its folder, which opens and reads the same files.
inline int packWorkerThreads(std::int64_t members)
{
    const std::optional<int> set = workerThreadsFromEnvironment();
    const int workers = set ? *set
                            : members < kFewestMembersForPackWorkers ? 0
                                                                     : packWorkerThreadsFor(host::usableProcessors());
    // Each worker holds a member open and the read-ahead a few larger ones
    // beside them: where the process may open only a few more files, the
    // calling thread packs alone, as it packs where one thread would.
    if (workers > 0) {
        const std::optional<std::uint64_t> left = host::filesLeftToOpen();
        if (left && *left < kFilesLeftForPackWorkers) return 0;
    }
    return workers;
}

// The workers for an unpack.
inline int unpackWorkerThreads()
{
    return workerThreads(unpackWorkerThreadsFor(host::usableProcessors()));
}

} // namespace dromlet
