#pragma once

// A member's path as the writer walks it, the same on every host. Private to
// host/.

#include <string>
#include <string_view>
#include <vector>

namespace dromlet::host::detail {

// The steps of `name` between its "\" and "/" separators (every reader
// splits at both), empty ones kept where two separators meet or one ends it.
template <typename Char>
std::vector<std::basic_string<Char>> memberSteps(std::basic_string_view<Char> name)
{
    std::vector<std::basic_string<Char>> steps(1);
    for (const Char c : name) {
        if (c == Char('\\') || c == Char('/'))
            steps.emplace_back();
        else
            steps.back() += c;
    }
    return steps;
}

} // namespace dromlet::host::detail
