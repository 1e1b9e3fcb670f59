#pragma once

#include "container/result.h"

#include <cstdint>
#include <functional>
#include <string>

namespace dromlet {

struct RecordInfo {
    std::uint64_t offset = 0;  // of the record in the container
    std::int32_t size = 0;
    std::string kind;
    std::string ident;
    std::string fileName;
    bool signature = false;  // the signature record that begins a container
};

// Reads the records of `container` in file order without touching their data.
// A damaged or short container fails with the same message as unpacking; a
// whole one is done without a message.
Result listRecords(const std::string& container, const std::function<void(const RecordInfo&)>& onRecord);

} // namespace dromlet
