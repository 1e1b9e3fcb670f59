#include "form/shown_file_list.h"

#include "form/window_path.h"
#include "host/name_display.h"

#include <algorithm>

namespace dromlet::form {
namespace {

// A row as the list box shows it: escaped, and a path with the window's own
// separator between its steps on every host. A stored path may separate them
// with "/" as well, which an unpack takes as "\" (and Windows as ever).
std::string shownRow(const std::string& name)
{
    std::string shown = host::escapeName(name);
    std::replace(shown.begin(), shown.end(), '/', kWindowSeparator);
    return shown;
}

} // namespace

void ShownFileList::append(const std::string& name)
{
    window_.listBox().append(name, shownRow(name));
}

void appendShown(ListBox& box, const std::vector<std::string>& names)
{
    std::vector<std::string> shown;
    shown.reserve(names.size());
    for (const std::string& name : names) shown.push_back(shownRow(name));
    box.appendRows(names, shown);
}

} // namespace dromlet::form
