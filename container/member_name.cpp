/*
 * Checks a stored name step by step, returning the first reason to refuse it.
 */
#include "container/member_name.h"

namespace dromlet {
namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

std::optional<std::string_view> memberNameRefusal(std::string_view name)
{
    if (name.empty()) return "the name is empty";
    if (isSeparator(name.back())) return "the name ends in a separator and names no file";
    std::size_t start = 0;
    // Whole steps are compared: "a/../b" is refused, while "a..b" is a single step and passes.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == "..") return "a \"..\" component leads out of the folder";
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace dromlet
