#include "container/name_split.h"

namespace dromlet {
namespace {

// 1-based position of the last `c`, 0 when there is none.
std::size_t lastPosition(std::string_view text, char c)
{
    const auto index = text.rfind(c);
    return index == std::string_view::npos ? 0 : index + 1;
}

// The platform's substring rule: 1-based start, clamped at both ends.
std::string copy(std::string_view text, std::ptrdiff_t start, std::ptrdiff_t length)
{
    if (start < 1) start = 1;
    if (length <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
    return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

} // namespace

std::string GetFileNameAndExt(std::string_view path)
{
    return std::string(path.substr(lastPosition(path, '\\')));
}

std::string GetExt(std::string_view path)
{
    return std::string(path.substr(lastPosition(path, '.')));
}

std::string GetFileName(std::string_view path)
{
    const auto b = static_cast<std::ptrdiff_t>(lastPosition(path, '\\'));
    const auto d = static_cast<std::ptrdiff_t>(lastPosition(path, '.'));
    return copy(path, b + 1, d - b - 1);
}

} // namespace dromlet
