#include "text/text.h"

// Stand-in until the catalogues are built in: every text is the described one.

namespace dromlet::text {

const char* tr(const char* described)
{
    return described;
}

std::string trFormat(const char* described, std::initializer_list<std::string_view> args)
{
    std::string out;
    const std::string_view pattern = tr(described);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < args.size()) {
                out += args.begin()[next - '1'];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::vector<std::string_view> languages()
{
    return {kDescribed};
}

bool chooseLanguage(std::string_view code)
{
    return code == kDescribed;
}

std::string_view chosenLanguage()
{
    return kDescribed;
}

std::vector<std::string> desktopLanguages()
{
    return {};
}

std::string_view languageFor(const std::vector<std::string>& wanted)
{
    return wanted.empty() ? kDescribed : std::string_view("en");
}

} // namespace dromlet::text
