/*
 * Turns away blank texts, then runs scan and pack inside one I/O error boundary, or hands an
 * unpack straight on.
 */
#include "container/start_action.h"

#include "container/io_boundary.h"
#include "container/pack.h"
#include "container/scan.h"

#include <algorithm>

namespace dromlet {

bool isBlank(std::string_view text)
{
    // The cast keeps bytes from 128 up, negative where char is signed, from passing as blanks; an
    // empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

Result packFolder(const std::string& container, const std::string& folder, FileList& list, const Feedback& feedback,
                  PackSize* dryRun)
{
    if (isBlank(container) || isBlank(folder)) return Result::blank();
    return ioErrorsAsResult([&] {
        std::string scanned;
        PackProblems problems;
        // Done can still leave entries in `problems`, which PackFiles is given below.
        if (Result scan = scanForPack(folder, list, feedback, scanned, problems); scan.outcome != Outcome::Done)
            return scan;
        // The scan does not ask after its last entry, so a stop arriving then is caught here.
        if (feedback.shouldStop()) return Result::interrupted();
        return PackFiles(scanned, container, list, feedback, problems, dryRun);
    });
}

Result unpackFolder(const std::string& container, const std::string& folder, const Feedback& feedback,
                    const MemberChoice& chosen, ExistingFiles existing)
{
    if (isBlank(container) || isBlank(folder)) return Result::blank();
    // Needs no boundary here, as UnpackFile runs its Unpacker inside ioErrorsAsResult itself.
    return UnpackFile(container, folder, feedback, chosen, existing);
}

} // namespace dromlet
