// The language of a Windows desktop: the user's interface language.

#include "text/text.h"

#include <windows.h>

namespace dromlet::text {

std::vector<std::string> desktopLanguages()
{
    const LANGID language = ::GetUserDefaultUILanguage();
    wchar_t code[16] = {};
    // The ISO 639 code: "ru", "en", "de".
    const int length = ::GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME, code, 16);
    if (length <= 1) return {};
    std::string ascii;
    for (const wchar_t* c = code; *c != 0; ++c)
        if (*c < 0x80) ascii += static_cast<char>(*c >= L'A' && *c <= L'Z' ? *c - L'A' + L'a' : *c);
    if (ascii.empty()) return {};
    return {ascii};
}

} // namespace dromlet::text
