#pragma once

// The named temporary files that live replacements hold, kept where a signal
// handler (or, on Windows, the console control handler's thread) can remove
// them without taking a lock or allocating. Private to host/.

#include <string_view>

namespace dromlet::host::detail {

// Holds one temporary file in the registry for as long as it lives.
// `folder` is whatever the backend needs beside `name` to remove the file
// (on POSIX the descriptor of its folder; on Windows unused, `name` being
// the full path). A name too long for a slot, or a full registry, leaves the
// file out: it is then removed on every way out but an interruption.
class TemporaryRegistration {
public:
    TemporaryRegistration() = default;
    TemporaryRegistration(int folder, std::string_view name);
    ~TemporaryRegistration() { release(); }
    TemporaryRegistration(const TemporaryRegistration&) = delete;
    TemporaryRegistration& operator=(const TemporaryRegistration&) = delete;

    // Takes the file out of the registry, as when it got its final name.
    void release() noexcept;

private:
    int slot_ = -1;
};

// Calls `remove` for each file in the registry, and takes it out. Safe in a
// signal handler when `remove` is.
void removeRegistered(void (*remove)(int folder, const char* name)) noexcept;

} // namespace dromlet::host::detail
