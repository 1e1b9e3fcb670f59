#pragma once

// The named temporary files that live replacements hold, kept where a signal
// handler (or, on Windows, the console control handler's thread) can remove
// them without taking a lock or allocating. Private to host/.

#include <string_view>

namespace dromlet::host::detail {

// Holds one temporary file in the registry for as long as it lives.
// `folder` is whatever the backend needs beside `name` to remove the file
// (on POSIX the descriptor of its folder; on Windows unused, `name` being
// the full path). A backend registers the name before it creates the file,
// so that no moment passes with the file there and out of the registry. A
// name too long for a slot, or a full registry, leaves the file out: it is
// then removed on every way out but an interruption. The registry holds more
// files than the unpacker's worker threads and the calling thread ever hold
// at once. Any thread may register and release at any time.
class TemporaryRegistration {
public:
    TemporaryRegistration() = default;
    TemporaryRegistration(int folder, std::string_view name);
    ~TemporaryRegistration() { release(); }
    TemporaryRegistration(TemporaryRegistration&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    TemporaryRegistration& operator=(TemporaryRegistration&& other) noexcept
    {
        if (this != &other) {
            release();
            slot_ = other.slot_;
            other.slot_ = -1;
        }
        return *this;
    }

    // Takes the file out of the registry, as when it got its final name.
    void release() noexcept;

private:
    int slot_ = -1;
};

// Calls `remove` for each file in the registry, and takes it out. Safe in a
// signal handler when `remove` is.
void removeRegistered(void (*remove)(int folder, const char* name)) noexcept;

} // namespace dromlet::host::detail
