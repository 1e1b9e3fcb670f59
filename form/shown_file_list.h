#pragma once

// The window's list box as a file list that a scan can fill, and the rows a
// piece of work lists, shown in it.

#include "container/file_list.h"
#include "form/front_end.h"

#include <string>
#include <vector>

namespace dromlet::form {

// Each name goes into the list box as itself, and shows there with its
// controls, direction controls and line separators escaped as "\xHH" per
// byte, as `fir` shows names: a name cannot cut its row in two or show
// reversed. A row is a path in the packed folder (sub\c.ini) and shows with
// "\" between its steps on every host, as the window's paths do. The engine
// reads back the names, never what is shown.
class ShownFileList final : public FileList {
public:
    explicit ShownFileList(FrontEnd& window) : window_(window) {}

    int count() const override { return window_.listBox().count(); }
    std::string row(int index) const override { return window_.listBox().name(index); }
    void append(const std::string& name) override;
    void clear() override { window_.listBox().clear(); }

private:
    FrontEnd& window_;
};

// Appends `names` to the list box in one batch, each shown as above.
void appendShown(ListBox& box, const std::vector<std::string>& names);

} // namespace dromlet::form
