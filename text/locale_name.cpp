/*
 * Turns POSIX locale settings into language codes. The locale is settled first, since a C or unset
 * one ends the search before LANGUAGE is read. Otherwise each piece of LANGUAGE goes through the
 * same reduction to a code as the locale did.
 */
#include "text/locale_name.h"

#include <algorithm>

namespace dromlet::text {

std::string languageOfLocale(std::string_view locale)
{
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return {};
    // "pt_BR.UTF-8" gives "pt" and "de@euro" gives "de"; a name with none of these marks is kept
    // whole.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    std::string code;
    for (const char c : language) code += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return code;
}

std::vector<std::string> languagesOfEnvironment(const Environment& variable)
{
    const auto set = [&](const char* name) -> std::string_view {
        const char* value = variable(name);
        return value != nullptr ? value : "";
    };
    std::string_view locale = set("LC_ALL");
    // A variable set to an empty string counts as unset, so the next one is tried.
    if (locale.empty()) locale = set("LC_MESSAGES");
    if (locale.empty()) locale = set("LANG");
    const std::string localeLanguage = languageOfLocale(locale);
    // LANGUAGE counts only where the locale is not C (gettext's own rule).
    if (localeLanguage.empty()) return {};

    std::vector<std::string> wanted;
    const std::string_view list = set("LANGUAGE");
    // "de:en_GB:de" is cut at 0, 3 and 9 and gives de, en. An empty list still makes one pass,
    // whose blank piece is skipped.
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(':', at), list.size());
        const std::string language = languageOfLocale(list.substr(at, end - at));
        if (!language.empty() && std::find(wanted.begin(), wanted.end(), language) == wanted.end())
            wanted.push_back(language);
        at = end + 1;
    }
    // LANGUAGE was unset or named no language, so the locale decides alone.
    if (wanted.empty()) wanted.push_back(localeLanguage);
    return wanted;
}

} // namespace dromlet::text
