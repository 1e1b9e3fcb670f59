#include "host/path_safety.h"

namespace dromlet::host {

NameRules hostNameRules()
{
    return NameRules::Windows;
}

std::string hostLandingKey(std::string_view name)
{
    return landingKey(name, NameRules::Windows);
}

} // namespace dromlet::host
