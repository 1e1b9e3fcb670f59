#include "form/window_path.h"

#include "host/path_syntax.h"

#include <algorithm>

namespace dromlet::form {

std::string hostPath(std::string text)
{
    std::replace(text.begin(), text.end(), kWindowSeparator, host::folderSeparator());
    return text;
}

} // namespace dromlet::form
