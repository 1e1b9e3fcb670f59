#include "host/path_safety.h"

#include <algorithm>
#include <array>

namespace dromlet::host {
namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool sameLetters(std::string_view a, std::string_view b)
{
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return upper(x) == upper(y);
           });
}

// Windows sends a name to a device when the part before its first dot, with
// trailing blanks dropped, is one of the reserved names, whatever folder it
// is in and whatever extension follows.
bool namesDevice(std::string_view step)
{
    std::string_view base = step.substr(0, step.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "NUL", "PRN", "AUX"};
    for (const auto device : kPlain)
        if (sameLetters(base, device)) return true;
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
        return sameLetters(base.substr(0, 3), "COM") || sameLetters(base.substr(0, 3), "LPT");
    return false;
}

// The part of a full path that names a drive, where a ":" belongs: "C:" and
// its "\\?\C:" form.
std::size_t drivePrefixLength(std::string_view path)
{
    std::size_t start = 0;
    if (path.starts_with("\\\\?\\")) start = 4;
    if (path.size() >= start + 2 && path[start + 1] == ':' && isDriveLetter(path[start])) return start + 2;
    return start;
}

// Walks the steps between separators, the empty ones included.
std::optional<NameRefusal> stepRefusal(std::string_view path, bool parentSteps, bool windows)
{
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        const std::string_view step = path.substr(begin, end - begin);
        if (parentSteps && step == "..") return NameRefusal::ParentStep;
        if (windows && step.find(':') != std::string_view::npos) return NameRefusal::Stream;
        if (windows && namesDevice(step)) return NameRefusal::DeviceName;
        begin = end + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<NameRefusal> relativeNameRefusal(std::string_view name, NameRules rules)
{
    if (name.empty()) return NameRefusal::Empty;
    if (isSeparator(name.back())) return NameRefusal::TrailingSeparator;
    const bool windows = rules == NameRules::Windows;
    if (windows && name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0])) return NameRefusal::DrivePrefix;
    return stepRefusal(name, true, windows);
}

std::optional<NameRefusal> windowsPathRefusal(std::string_view path)
{
    return stepRefusal(path.substr(drivePrefixLength(path)), false, true);
}

} // namespace dromlet::host
