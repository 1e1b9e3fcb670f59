#pragma once

// The rows a piece of the window's work lists: filled by the engine on the
// work's thread, read back by the packer there, and shown by the window's
// list box, which takes the rows added since it last looked in one batch.
// The rows are the names themselves; how a list box shows them is its own
// matter.

#include "container/file_list.h"

#include <mutex>
#include <string>
#include <vector>

namespace dromlet::form {

class FileListModel final : public FileList {
public:
    int count() const override;
    std::string row(int index) const override;
    void append(const std::string& name) override;
    void clear() override;

    // The rows appended since the last call, in order; for the window's
    // thread while the work may still append.
    std::vector<std::string> takeNew();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> rows_;
    std::size_t taken_ = 0;
};

} // namespace dromlet::form
