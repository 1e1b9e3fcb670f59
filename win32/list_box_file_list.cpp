#include "win32/list_box_file_list.h"

#include "win32/text.h"
#include "text/text.h"

#include <stdexcept>

namespace dromlet::win32 {

std::string ListBoxFileList::name(int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range(text::trFormat("List index out of bounds (%1)", {std::to_string(index)}));
    return names_[static_cast<std::size_t>(index)];
}

void ListBoxFileList::append(const std::string& name, const std::string& shown)
{
    names_.push_back(name);
    ::SendMessageW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(shown).c_str()));
}

void ListBoxFileList::appendRows(const std::vector<std::string>& names, const std::vector<std::string>& shown)
{
    ::SendMessageW(listBox_, WM_SETREDRAW, FALSE, 0);
    for (std::size_t i = 0; i < names.size(); ++i) append(names[i], shown[i]);
    ::SendMessageW(listBox_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(listBox_, nullptr, TRUE);
}

void ListBoxFileList::clear()
{
    names_.clear();
    ::SendMessageW(listBox_, LB_RESETCONTENT, 0, 0);
    ::EnableWindow(listBox_, TRUE);
}

void ListBoxFileList::showNote(const std::string& why)
{
    clear();
    ::SendMessageW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(why).c_str()));
    ::EnableWindow(listBox_, FALSE);
}

} // namespace dromlet::win32
