#pragma once

// The name under which a replacement file is written until it is complete,
// the same on every host. Private to host/.

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace dromlet::host::detail {

// ".fir-" followed by 16 random hexadecimal digits and ".part": a name no
// member is likely to have, hidden on POSIX by its leading dot. The caller
// tries another when the name is taken.
std::string temporaryFileName();

// Whether `name` is one that temporaryFileName() gives.
bool isTemporaryFileName(std::string_view name);

// The folders a Folder has looked for stale temporary files in: each once.
// Any thread may ask.
class SweptFolders {
public:
    // True the first time it is asked about `folder`.
    bool first(const std::string& folder)
    {
        const std::lock_guard lock(mutex_);
        return folders_.insert(folder).second;
    }

private:
    std::mutex mutex_;
    std::unordered_set<std::string> folders_;
};

} // namespace dromlet::host::detail
