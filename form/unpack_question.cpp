#include "form/unpack_question.h"

#include "host/name_display.h"

namespace dromlet::form {
namespace {

// Where the name of a window text's file begins: past the last "\" (or "/",
// which a Linux user writes).
std::size_t nameStart(const std::string& path)
{
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? 0 : at + 1;
}

} // namespace

std::string replaceQuestion(const std::vector<ReplacedFile>& newer, const std::string& folder,
                            const std::string& container)
{
    std::string names;
    for (std::size_t i = 0; i < newer.size() && i < kNamedInQuestion; ++i) {
        if (!names.empty()) names += ", ";
        // Escaped as the list shows names: none can hide what it is.
        names += host::escapeName(newer[i].name);
    }
    if (newer.size() > kNamedInQuestion) names += ", \u2026";
    const std::string containerName = container.substr(nameStart(container));
    if (newer.size() == 1) return text::trFormat(kReplaceOne, {folder, containerName, names});
    return text::trFormat(kReplaceMany, {std::to_string(newer.size()), folder, containerName, names});
}

} // namespace dromlet::form
