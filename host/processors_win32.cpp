#include "host/processors.h"

#include <windows.h>

#include <bitset>
#include <thread>

namespace dromlet::host {

int usableProcessors()
{
    // The mask covers the processor group the process runs in, which is
    // where its threads run unless they are moved to another one.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) != 0 && process != 0)
        return static_cast<int>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? static_cast<int>(reported) : 1;
}

} // namespace dromlet::host
