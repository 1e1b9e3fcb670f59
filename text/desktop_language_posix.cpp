// The languages of a POSIX desktop: GNU's rule over the process's environment.

#include "text/locale_name.h"
#include "text/text.h"

#include <cstdlib>

namespace dromlet::text {

std::vector<std::string> desktopLanguages()
{
    return languagesOfEnvironment([](const char* name) { return std::getenv(name); });
}

} // namespace dromlet::text
