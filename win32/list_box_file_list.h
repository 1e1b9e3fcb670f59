#pragma once

// The window's list box as the engine's file list.

#include "container/file_list.h"

#include <string>
#include <vector>

#include <windows.h>

namespace dromlet::win32 {

// Each row is shown in the local 8-bit encoding, while the name's own bytes
// are kept beside it: a name the encoding cannot show still names the same
// file when the packer reads the row back.
class ListBoxFileList final : public FileList {
public:
    void attach(HWND listBox) { listBox_ = listBox; }

    int count() const override { return static_cast<int>(rows_.size()); }
    std::string row(int index) const override;
    void append(const std::string& name) override;
    void clear() override;
    // The rows go in with the list box's drawing held off meanwhile.
    void appendRows(const std::vector<std::string>& names) override;

private:
    HWND listBox_ = nullptr;
    std::vector<std::string> rows_;
};

} // namespace dromlet::win32
