#pragma once

// The one boundary where an input/output error of the host layer becomes
// how the engine's work ended: each entry point of the engine runs its work
// through it, so no host::IoError leaves the engine.

#include "container/result.h"
#include "host/io_error.h"

#include <utility>

namespace dromlet {

// Runs `work`, which returns a Result, and gives what it returns, or the
// failed Result of the host::IoError that leaves it.
template <typename Work>
Result ioErrorsAsResult(Work&& work)
{
    try {
        return std::forward<Work>(work)();
    } catch (const host::IoError& error) {
        return Result::failed(error);
    }
}

} // namespace dromlet
