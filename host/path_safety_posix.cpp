/*
 * Applies the portable rules, so names differing only in case keep separate keys.
 */
#include "host/path_safety.h"

namespace dromlet::host {

NameRules hostNameRules()
{
    return NameRules::Portable;
}

std::string hostLandingKey(std::string_view name)
{
    return landingKey(name, NameRules::Portable);
}

} // namespace dromlet::host
