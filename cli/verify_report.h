#pragma once

#include "cli/output.h"
#include "container/verify.h"

#include <string>

namespace dromlet::cli {

// One line of `fir verify` for a finding, "\n" included; names escaped.
Text findingText(const VerifyFinding& finding);

// The finding as one JSON object, on one line without its end.
std::string findingJson(const VerifyFinding& finding);

// The last line of `fir verify`: members and bytes, the number of findings,
// and the answer. `folder` is empty for a check of the container alone.
Text summaryText(const VerifySummary& summary, std::uint64_t findings, const std::string& folder);

// The summary as a JSON object; "sameAsPack" only against a folder.
std::string summaryJson(const VerifySummary& summary, std::uint64_t findings, bool againstFolder);

} // namespace dromlet::cli
