#pragma once

// The window's list box, which the form shows the engine's file list in.

#include "form/front_end.h"

#include <string>
#include <vector>

#include <windows.h>

namespace dromlet::win32 {

// Each row shows its text in the local 8-bit encoding, while the name's own
// bytes are kept beside it: a name shown escaped, or one the encoding cannot
// show, still names the same file when the packer reads the row back.
class ListBoxFileList final : public form::ListBox {
public:
    void attach(HWND listBox) { listBox_ = listBox; }

    int count() const override { return static_cast<int>(names_.size()); }
    std::string name(int index) const override;
    void append(const std::string& name, const std::string& shown) override;
    void clear() override;
    // One row with the list box disabled, which the system draws greyed; the
    // next clear() enables it again.
    void showNote(const std::string& why) override;
    // The rows go in with the list box's drawing held off meanwhile.
    void appendRows(const std::vector<std::string>& names, const std::vector<std::string>& shown) override;

private:
    HWND listBox_ = nullptr;
    std::vector<std::string> names_;
};

} // namespace dromlet::win32
