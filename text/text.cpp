/*
 * Keeps the program's one chosen language and translates and fills in texts with it. Choosing a
 * language replaces the shared code and catalogue together, and later lookups read them, falling
 * back to the key itself. Requested names and desktop wishes are both matched against the list of
 * built-in languages, which gives a code to choose.
 */
#include "text/text.h"

#include "text/catalogue.h"
#include "text/locale_name.h"

#include <algorithm>

namespace dromlet::text {
namespace {

// As built by default it means no language: the empty catalogue finds nothing, so tr() hands back
// its keys.
struct Chosen {
    std::string_view code = kNoLanguage;
    Catalogue catalogue;
};

// Written once, at the start of the program, before any other thread runs.
Chosen& chosen()
{
    static Chosen language;
    return language;
}

} // namespace

const char* tr(const char* described)
{
    const Chosen& language = chosen();
    const char* translation = language.catalogue.find(described);
    return translation != nullptr ? translation : described;
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    // The pattern is walked once and arguments are appended as they are, so a "%1" inside an
    // argument is not expanded. With the single argument "3", "%1 of %2" gives "3 of %2".
    eachPart(
        pattern, args.size(), [&out](std::string_view literal) { out += literal; },
        [&out, &args](std::size_t index) { out += args.begin()[index]; });
    return out;
}

std::string trFormat(const char* described, std::initializer_list<std::string_view> args)
{
    return format(tr(described), args);
}

std::vector<std::string_view> languages()
{
    std::vector<std::string_view> codes = {kDescribed};
    // kDescribed already stands first, so its own catalogue is not listed twice.
    for (const BuiltInCatalogue& catalogue : builtInCatalogues())
        if (catalogue.code != kDescribed) codes.emplace_back(catalogue.code);
    return codes;
}

std::string_view knownLanguage(std::string_view asked)
{
    // A locale name's language part, lower case; "-" parts a region off as
    // well ("en-GB").
    const std::string_view locale = asked.substr(0, asked.find('-'));
    // Tested before the reduction below, which gives an empty code for these names and would make
    // them look like an unknown language.
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return kNoLanguage;
    const std::string code = languageOfLocale(locale);
    for (const std::string_view known : languages())
        if (!code.empty() && code == known) return known;
    return {};
}

std::string languageList()
{
    std::string list;
    for (const std::string_view code : languages()) list.append(list.empty() ? "" : ", ").append(code);
    return list;
}

bool chooseLanguage(std::string_view code)
{
    if (code == kNoLanguage) {
        chosen() = Chosen{};
        return true;
    }
    for (const BuiltInCatalogue& catalogue : builtInCatalogues()) {
        if (code != catalogue.code) continue;
        // The catalogue reads the built-in bytes in place, so they must outlast every lookup.
        chosen() = Chosen{catalogue.code, Catalogue(catalogue.bytes, catalogue.size)};
        return true;
    }
    return false;
}

std::string_view chosenLanguage()
{
    return chosen().code;
}

std::string_view languageFor(const std::vector<std::string>& wanted)
{
    if (wanted.empty()) return kNoLanguage;
    const std::vector<std::string_view> codes = languages();
    for (const std::string& language : wanted) {
        const auto known = std::find(codes.begin(), codes.end(), language);
        // The order of the wishes decides, not that of the catalogues: de, ru with only ru and en
        // built in gives ru.
        if (known != codes.end()) return *known;
    }
    return "en";
}

} // namespace dromlet::text
