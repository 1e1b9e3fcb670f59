#pragma once

// What fir finds wrong with its path arguments before any work starts, so
// that the user is told what is wrong with a path and nothing is written: a
// file or folder that does not exist, a file that is not a container.

#include <optional>
#include <string>

namespace dromlet::cli {

// An argument that stops fir before its work: the path it concerns, the text
// said of it, and the exit status it ends with.
struct ArgumentFault {
    std::string path;
    std::string text;
    int status = 0;
};

// Whether anything stands at `path` (a link followed). A path the host could
// not even name counts as existing: the work then fails on it with the
// host's own error.
bool pathExists(const std::string& path);

// The folder part of `path`, as given (without the separator before the last
// step); empty when `path` has no folder part, a root's own folder kept
// ("/x.fir" gives "/").
std::string folderPart(const std::string& path);

// A container that cannot be read from: one that does not exist or is a
// folder (status 2, as for every input/output error), or a file that does
// not begin with the
// signature record, a 0-byte file too (status 1). An error reading it is not
// a fault here: the work meets it again and reports it as ever.
std::optional<ArgumentFault> containerFault(const std::string& container);

// A folder to read from that does not exist, or is a file (status 2: "not a
// folder", also when the arguments were given the other way round).
std::optional<ArgumentFault> missingFolder(const std::string& folder);

// A folder to write into that is a file (status 2); one that does not exist
// is made.
std::optional<ArgumentFault> fileAsFolder(const std::string& folder);

// A container to write that is a folder (status 2).
std::optional<ArgumentFault> folderAsContainer(const std::string& container);

// A container to write whose folder does not exist (status 2), naming that
// folder.
std::optional<ArgumentFault> missingFolderOfNewFile(const std::string& file);

} // namespace dromlet::cli
