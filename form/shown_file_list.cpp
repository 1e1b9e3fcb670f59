#include "form/shown_file_list.h"

#include "host/name_display.h"

namespace dromlet::form {

void ShownFileList::append(const std::string& name)
{
    window_.listBox().append(name, host::escapeName(name));
}

} // namespace dromlet::form
