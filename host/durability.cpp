/*
 * Holds the process-wide switch for durable writes and forwards the temporary-name check.
 */
#include "host/file_system.h"
#include "host/temporary_name.h"

#include <atomic>

namespace dromlet::host {
namespace {
// Atomic, so threads can read it while another changes it.
std::atomic<bool> durable{true};
}

void setDurableWrites(bool on)
{
    durable = on;
}

bool durableWrites()
{
    return durable;
}

bool isTemporaryFileName(const std::string& name)
{
    return detail::isTemporaryFileName(name);
}

} // namespace dromlet::host
