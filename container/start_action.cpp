#include "container/start_action.h"

#include "container/pack.h"
#include "container/scan.h"
#include "host/file_system.h"

#include <algorithm>

namespace dromlet {

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::optional<Result> packFolder(const std::string& container, const std::string& folder, FileList& list,
                                 const Feedback& feedback)
{
    if (isBlank(container) || isBlank(folder)) return std::nullopt;
    const std::string scanned = scanForPack(folder, list, feedback);
    if (feedback.stopRequested && feedback.stopRequested()) return Result::interrupted();
    return PackFiles(scanned, container, list, feedback);
}

std::optional<Result> unpackFolder(const std::string& container, const std::string& folder,
                                   const Feedback& feedback, const MemberChoice& chosen)
{
    if (isBlank(container) || isBlank(folder)) return std::nullopt;
    return UnpackFile(container, folder, feedback, chosen);
}

} // namespace dromlet
