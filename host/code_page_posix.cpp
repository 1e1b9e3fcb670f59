// Code pages through iconv, which knows the Windows code pages as "CP1251"
// and so on.

#include "host/code_page.h"
#include "host/name_codec.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>

namespace dromlet::host::code_page {
namespace {

std::string iconvName(int codePage)
{
    return "CP" + std::to_string(codePage);
}

// `text` converted whole from `from` to `to`; nothing when any of it does
// not convert. Each call has a converter of its own: threads may convert at
// once.
std::optional<std::string> converted(std::string_view text, const std::string& to, const std::string& from)
{
    const iconv_t converter = ::iconv_open(to.c_str(), from.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    std::size_t result = ::iconv(converter, &in, &inLeft, &at, &outLeft);
    // The end of the input, for a code page that keeps a state.
    if (result != static_cast<std::size_t>(-1)) result = ::iconv(converter, nullptr, nullptr, &at, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

int hostDefault()
{
    return codePageOfLocale([](const char* name) { return std::getenv(name); });
}

bool writtenByDefault()
{
    return false;
}

bool converts(int codePage)
{
    const iconv_t converter = ::iconv_open("UTF-8", iconvName(codePage).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv_close(converter);
    return true;
}

std::optional<std::string> toUtf8(std::string_view bytes, int codePage)
{
    return converted(bytes, "UTF-8", iconvName(codePage));
}

std::optional<std::string> fromUtf8(std::string_view name, int codePage)
{
    return converted(name, iconvName(codePage), "UTF-8");
}

} // namespace dromlet::host::code_page

namespace dromlet::host {

std::string fromSystemText(std::string_view bytes)
{
    return std::string(bytes);
}

std::optional<std::string> toSystemText(std::string_view text)
{
    return std::string(text);
}

} // namespace dromlet::host
