#pragma once

// The window's list box as the engine's file list.

#include "container/file_list.h"

class QListWidget;

namespace dromlet::gui {

// Each row shows its name in the local 8-bit encoding and keeps the name's
// own bytes beside it, so a name that is not valid in that encoding still
// names the same file when the packer reads the row back. Rows put in by
// other code than the scan read back as their shown text.
class ListBoxFileList final : public FileList {
public:
    explicit ListBoxFileList(QListWidget* list) : list_(list) {}

    int count() const override;
    std::string row(int index) const override;
    void append(const std::string& name) override;
    void clear() override;

private:
    QListWidget* list_;
};

} // namespace dromlet::gui
