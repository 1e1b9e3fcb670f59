#pragma once

// What the window asks before an unpack replaces files changed after the
// container was made.

#include "container/unpack_targets.h"
#include "text/text.h"

#include <string>
#include <vector>

namespace dromlet::form {

inline constexpr const char* kReplaceOne =
    text::marked("1 file in %1 was changed after %2 was made and would be replaced: %3");
inline constexpr const char* kReplaceMany =
    text::marked("%1 files in %2 were changed after %3 was made and would be replaced: %4");
inline constexpr const char* kReplaceButton = text::marked("&Replace");
inline constexpr const char* kCancelButton = text::marked("Cancel");

// How many of the newest files the question names.
inline constexpr std::size_t kNamedInQuestion = 3;

// The question, in UTF-8: how many files, the newest few by name (then
// "…"), the folder `folder` as the window shows it and the name of the
// container `container` (a window text).
std::string replaceQuestion(const std::vector<ReplacedFile>& newer, const std::string& folder,
                            const std::string& container);

} // namespace dromlet::form
