#pragma once

// Every text the programs show goes through here. The described texts (the
// program's own words, as its users know them) and the program's other
// texts, in English, are the keys and are what is shown where no language is
// set; a catalogue gives each of them in a language. The Russian one keeps
// the described texts exactly as they stand (English ones included) and
// gives every other text in Russian; the English one gives the described
// Russian texts in English. The catalogues are gettext .po files in po/
// (msgid: the key; msgstr: the text in that language), built into every
// program, so nothing is looked up on disk at run time.
//
// The language is chosen once, at the start of a program, before any other
// thread runs; every lookup after that only reads.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dromlet::text {

// The code of the described texts' own language: a Russian desktop gets the
// described texts as they stand and every other text in Russian.
inline constexpr std::string_view kDescribed = "ru";

// What a desktop with no language set (C, POSIX, unset) gets, and
// --language=C: the keys themselves, the described texts as they stand and
// the others in English. Not among languages(): it is no catalogue.
inline constexpr std::string_view kNoLanguage = "C";

// `described` in the chosen language: its catalogue's text, or `described`
// itself where there is no catalogue (kNoLanguage) or the catalogue has no
// text for it.
// The pointer stays valid for the whole run.
const char* tr(const char* described);

// tr(described) with each "%1", "%2", ... replaced by args[0], args[1], ...
// (a name, a number); "%%" stands for "%".
std::string trFormat(const char* described, std::initializer_list<std::string_view> args);

// `pattern` with its placeholders filled in as trFormat does, without a
// lookup: for a pattern tr() gave already, or a described text kept as data.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);

// Walks `pattern` as format() reads it: each run of literal text goes to
// `literal` (a "%%" as "%"), each "%1" ... "%9" within `count` to
// `placeholder` with its index from 0; a "%" before anything else is
// literal. For a front end that fills in something other than strings.
template <class Literal, class Placeholder>
void eachPart(std::string_view pattern, std::size_t count, Literal literal, Placeholder placeholder)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        const char next = pattern[i + 1];
        const bool argument = next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < count;
        if (next != '%' && !argument) continue;
        literal(pattern.substr(start, i - start));
        if (argument)
            placeholder(static_cast<std::size_t>(next - '1'));
        else
            literal("%");
        start = i + 2;
        ++i;
    }
    literal(pattern.substr(start));
}

// Marks a described text that is kept (in a constant, a table) and looked up
// with tr() where it is shown: the catalogue check finds it as it finds the
// texts in tr(...) and trFormat(...).
constexpr const char* marked(const char* described)
{
    return described;
}

// The languages there are catalogues for: kDescribed first, then the code of
// each other catalogue built in ("en", ...).
std::vector<std::string_view> languages();

// The code among languages() that `asked` (a --language value) stands for:
// a language code in any letter case ("EN"), or a locale name by its
// language part ("en_US", "ru_RU.UTF-8", "en-GB"); kNoLanguage for a locale
// that names no language ("C", "POSIX", "C.UTF-8"). Empty where there are no
// texts for it.
std::string_view knownLanguage(std::string_view asked);

// The codes of languages(), for a help or an error: "ru, en".
std::string languageList();

// Chooses the language for the rest of the run; false, choosing nothing, for
// a code that is neither one of languages() nor kNoLanguage.
bool chooseLanguage(std::string_view code);

// The code of the chosen language; kNoLanguage until another is chosen.
std::string_view chosenLanguage();

// The languages the user's desktop asks for, most wanted first, each as a
// lower-case language code ("ru", "de", "pt"): on Linux GNU's rule
// (LANGUAGE, a list, unless the locale is C or POSIX; else the first set of
// LC_ALL, LC_MESSAGES, LANG), on Windows the user's interface language.
// Empty where no language is set (C, POSIX, unset).
std::vector<std::string> desktopLanguages();

// The language to show for `wanted` (desktopLanguages()): kNoLanguage for
// none; else the first of them there are texts for; else "en".
std::string_view languageFor(const std::vector<std::string>& wanted);

} // namespace dromlet::text
