#pragma once

namespace dromlet::host {

// The number of processors this process may run on: its affinity, so that
// a process started under `taskset`, or in a container given some of the
// machine's processors, counts those alone. At least 1; where the system
// does not say, what the standard library reports, else 1. Never throws.
int usableProcessors();

} // namespace dromlet::host
