#pragma once

// The folder a pack reads its members from, held open while the pack runs:
// each member is opened by its own entry name inside it, so no name (and no
// change to the folder's path meanwhile) can make the pack read another file.

#include "host/file_system.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dromlet::host {

class SourceFolder {
public:
    virtual ~SourceFolder() = default;

    // As host::openForReading, for the entry `name` of the folder, a bare
    // name from its listing (a link to a file reads as the file).
    virtual std::unique_ptr<File> openForReading(const std::string& name) = 0;

    // As host::regularFileSize, for the entry `name`. Never throws.
    virtual std::optional<std::uint64_t> regularFileSize(const std::string& name) = 0;

    // Whether `path` is the entry `name` of this folder itself: its last step
    // is `name`, as the host compares names, and the folder it lies in is this
    // one. Another name of the same file (a hard link) is not. Never throws.
    virtual bool isEntry(const std::string& name, const std::string& path) = 0;

    // The entry `name`, as errors name it: the folder's text, which ends in
    // its separator, one more separator and the name (Compat: the doubled
    // "\" in front of a member's name; see container/FORMAT.md).
    virtual std::string pathOf(const std::string& name) const = 0;
};

// Opens the folder `folder` (a path text ending in its separator). One that
// cannot be opened gives the error listing it would: "Invalid filename" for
// a missing one, "File access denied" for one that may not be read.
std::unique_ptr<SourceFolder> openSourceFolder(const std::string& folder);

} // namespace dromlet::host
