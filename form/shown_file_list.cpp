#include "form/shown_file_list.h"

#include "host/name_display.h"

namespace dromlet::form {

void ShownFileList::append(const std::string& name)
{
    window_.listBox().append(name, host::escapeName(name));
}

void appendShown(ListBox& box, const std::vector<std::string>& names)
{
    std::vector<std::string> shown;
    shown.reserve(names.size());
    for (const std::string& name : names) shown.push_back(host::escapeName(name));
    box.appendRows(names, shown);
}

} // namespace dromlet::form
