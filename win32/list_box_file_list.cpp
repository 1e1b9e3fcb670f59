#include "win32/list_box_file_list.h"

#include "win32/text.h"

#include <stdexcept>

namespace dromlet::win32 {

std::string ListBoxFileList::row(int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return rows_[static_cast<std::size_t>(index)];
}

void ListBoxFileList::append(const std::string& name)
{
    rows_.push_back(name);
    ::SendMessageW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(name).c_str()));
}

void ListBoxFileList::appendRows(const std::vector<std::string>& names)
{
    ::SendMessageW(listBox_, WM_SETREDRAW, FALSE, 0);
    for (const std::string& name : names) append(name);
    ::SendMessageW(listBox_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(listBox_, nullptr, TRUE);
}

void ListBoxFileList::clear()
{
    rows_.clear();
    ::SendMessageW(listBox_, LB_RESETCONTENT, 0, 0);
}

} // namespace dromlet::win32
