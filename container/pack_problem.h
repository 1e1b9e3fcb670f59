#pragma once

// What keeps a folder tree from being packed whole: the look before the
// first byte of a pack collects every one of them, so that the user fixes the
// tree in one round. A problem is kept as its kind and what it concerns; the
// words come from problemWords, in the chosen language where it is shown and
// in the catalogue's own keys where a script reads it.

#include "host/path_safety.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dromlet {

struct PackProblem {
    enum class Kind {
        PathTooLong,         // `path` stores in `size` bytes, more than the `limit` of its field
        SameOnWindows,       // `other` (listed first) and `path` would be one file on Windows
        FileAndFolder,       // `other` and `path` would be a file and a folder of one name on Windows
        RefusedOnWindows,    // Windows refuses the name `path` for `refusal`
        EndDroppedOnWindows, // `path` ends in a dot or a blank, which Windows drops from a file's name
        NotStorable,         // `path` cannot be stored exactly in code page `codePage` (0: as UTF-8)
        BackslashInName,     // a POSIX name holding "\", which every reader splits at
        DanglingLink,        // the link `path` leads to `other`, where nothing is
        Unreadable,          // the file (or, with `folder`, the folder) `path` cannot be read: `ioError`
        Fifo,                // `path` is a FIFO, not a file
        Socket,              // `path` is a socket, not a file
        Device,              // `path` is a device file, not a file
        Folder,              // `path` became a folder since the scan saw a file there
        TooLarge,            // the file `path` has `size` bytes, more than the `limit` of the size field
        FolderLoop,          // the folder link `path` leads back to a folder on its own way down
    };

    Kind kind = Kind::PathTooLong;
    // The path in the packed folder, steps joined by "\" (as the pack lists
    // it); for a problem of the folder itself, the folder as it was given.
    std::string path;
    std::string other;
    std::uint64_t size = 0;
    std::uint64_t limit = 0;
    int ioError = 0;
    bool systemNumber = false;
    bool folder = false;
    host::NameRefusal refusal = host::NameRefusal::Empty;
    int codePage = 0;

    friend bool operator==(const PackProblem&, const PackProblem&) = default;
};

using PackProblems = std::vector<PackProblem>;

// The words of a problem: a pattern with "%1", "%2", ... and what fills them,
// each marked whether it is a name (a path from the file system, which a
// front end escapes and shows as a name).
struct ProblemWords {
    const char* pattern;  // the catalogue's key
    struct Part {
        std::string text;
        bool name = false;
    };
    std::vector<Part> parts;
};

ProblemWords problemWords(const PackProblem& problem);

// The problem in words: with `translated`, in the chosen language, names with
// their control characters escaped; else in the catalogue's keys, names as
// they are (for what a script reads).
std::string problemText(const PackProblem& problem, bool translated = true);

// The line that closes a list of problems: how many there are, and that
// nothing was written.
std::string problemCountText(std::size_t count);

// The problems as the window's error box shows them: the first `shown`, each
// on its own line, a line with how many more there are, and the count line.
std::string problemListText(const PackProblems& problems, std::size_t shown = 10);

// Why a name is refused, in the chosen language ("names a device").
const char* refusalText(host::NameRefusal refusal);

} // namespace dromlet
