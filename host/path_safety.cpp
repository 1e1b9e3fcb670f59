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

// The digits Windows takes behind COM and LPT: 0 to 9 and the superscripts
// one, two and three, as UTF-8 or as the single bytes of the Western code
// pages (a container made for Windows may be read under either).
bool portDigit(std::string_view digit)
{
    if (digit.size() == 1) {
        const auto c = static_cast<unsigned char>(digit[0]);
        return (c >= '0' && c <= '9') || c == 0xB9 || c == 0xB2 || c == 0xB3;
    }
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// Windows sends a name to a device when the part before its first dot, with
// trailing blanks dropped, is one of the reserved names, whatever folder it
// is in and whatever extension follows.
bool namesDevice(std::string_view step)
{
    std::string_view base = step.substr(0, step.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "NUL", "PRN", "AUX", "CONIN$", "CONOUT$"};
    for (const auto device : kPlain)
        if (sameLetters(base, device)) return true;
    if (base.size() < 4) return false;
    const std::string_view port = base.substr(0, 3);
    return (sameLetters(port, "COM") || sameLetters(port, "LPT")) && portDigit(base.substr(3));
}

bool reservedCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 1 && byte <= 31) || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*';
}

// Windows drops the dots and blanks a name ends in: a step of nothing else
// leaves no name behind.
bool dotsAndBlanksOnly(std::string_view step)
{
    return step.find_first_not_of(". ") == std::string_view::npos;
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

// Calls `visit` with each step between separators, the empty ones included,
// until it returns a refusal.
template <typename Visit>
std::optional<NameRefusal> eachStep(std::string_view path, Visit visit)
{
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        if (const auto refusal = visit(path.substr(begin, end - begin))) return refusal;
        begin = end + 1;
    }
    return std::nullopt;
}

std::optional<NameRefusal> windowsStepRefusal(std::string_view step)
{
    if (step.find(':') != std::string_view::npos) return NameRefusal::Stream;
    if (std::any_of(step.begin(), step.end(), reservedCharacter)) return NameRefusal::ReservedCharacter;
    if (namesDevice(step)) return NameRefusal::DeviceName;
    return std::nullopt;
}

} // namespace

std::optional<NameRefusal> relativeNameRefusal(std::string_view name, NameRules rules)
{
    if (name.empty()) return NameRefusal::Empty;
    if (isSeparator(name.back())) return NameRefusal::TrailingSeparator;
    const bool windows = rules == NameRules::Windows;
    if (windows && name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0])) return NameRefusal::DrivePrefix;
    return eachStep(name, [&](std::string_view step) -> std::optional<NameRefusal> {
        if (step == "..") return NameRefusal::ParentStep;
        if (step == ".") return NameRefusal::CurrentStep;
        if (!windows) return std::nullopt;
        // An empty step is two separators in a row, which Windows takes as one.
        if (!step.empty() && dotsAndBlanksOnly(step)) return NameRefusal::DotsOnly;
        // Windows drops one trailing dot of a folder in a path and no blank:
        // a folder whose name still ends in either cannot be made there.
        const bool folderStep = step.data() + step.size() != name.data() + name.size();
        if (folderStep && (step.ends_with(' ') || step.ends_with(".."))) return NameRefusal::FolderNameEnd;
        return windowsStepRefusal(step);
    });
}

std::optional<NameRefusal> windowsPathRefusal(std::string_view path)
{
    return eachStep(path.substr(drivePrefixLength(path)), [](std::string_view step) -> std::optional<NameRefusal> {
        if (step.find(':') != std::string_view::npos) return NameRefusal::Stream;
        if (namesDevice(step)) return NameRefusal::DeviceName;
        return std::nullopt;
    });
}

std::string landingKey(std::string_view name, NameRules rules)
{
    std::string key;
    eachStep(name, [&](std::string_view step) -> std::optional<NameRefusal> {
        if (step.empty()) return std::nullopt;
        if (!key.empty()) key += '/';
        key += rules == NameRules::Windows ? windowsNameKey(step) : std::string(step);
        return std::nullopt;
    });
    return key;
}

} // namespace dromlet::host
