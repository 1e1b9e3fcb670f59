// The processors counted are those the affinity allows, as taskset sets it:
// here a thread's own, which the count reads on the thread that asks.

#include "host/processors.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace dromlet::host {
namespace {

TEST(UsableProcessors, CountsTheAffinityAlone)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(usableProcessors(), CPU_COUNT(&allowed));

    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    int counted = 0;
    std::thread pinned([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof one, &one) == 0) counted = usableProcessors();
    });
    pinned.join();
    EXPECT_EQ(counted, 1);
}

} // namespace
} // namespace dromlet::host
