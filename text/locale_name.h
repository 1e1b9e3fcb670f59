#pragma once

// GNU's rule for the languages a POSIX desktop asks for, over any source of
// environment variables, so that it can be tried with made-up environments.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dromlet::text {

// The language code of a locale name: "ll_CC.encoding@modifier" gives "ll",
// lower case; empty for C, POSIX, C.* and a blank name.
std::string languageOfLocale(std::string_view locale);

// The value of an environment variable, nullptr when it is not set.
using Environment = std::function<const char*(const char*)>;

// The languages asked for, most wanted first: LANGUAGE, a ":"-separated
// list, unless the locale (the first set of LC_ALL, LC_MESSAGES, LANG) is C
// or POSIX, or none is set; else the locale's language. Each language once.
std::vector<std::string> languagesOfEnvironment(const Environment& variable);

} // namespace dromlet::text
