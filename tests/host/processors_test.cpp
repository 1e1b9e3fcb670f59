// The processors this process may use: never none, never more than the
// machine has.

#include "host/processors.h"

#include <gtest/gtest.h>

#include <thread>

namespace dromlet::host {
namespace {

TEST(UsableProcessors, AtLeastOneAndNoMoreThanTheMachineHas)
{
    const int usable = usableProcessors();
    EXPECT_GE(usable, 1);
    if (const unsigned machine = std::thread::hardware_concurrency(); machine > 0) {
        EXPECT_LE(usable, static_cast<int>(machine));
    }
}

} // namespace
} // namespace dromlet::host
