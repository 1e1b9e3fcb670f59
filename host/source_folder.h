#pragma once

// The folder a pack reads its members from, held open while the pack runs:
// each member is opened by its row inside it, so no name (and no change to
// the folder's path meanwhile) can make the pack read a file outside it.
//
// A row is a member's path relative to the folder, its steps joined by "\"
// on every host ("sub\deeper\d.img"); a bare name is an entry of the folder
// itself. The host turns "\" into its own separator. Links on the way are
// followed, as the scan followed them.

#include "host/file_system.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dromlet::host {

// What a look at a row finds without opening it.
struct RowState {
    // The size of the regular file the row reads as, when it is one this
    // process may read.
    std::optional<std::uint64_t> size;
    enum class Trouble {
        None,          // a file that may be read: `size` is set
        DanglingLink,  // a link that leads nowhere: `target` is where it leads
        Fifo,          // a FIFO (a named pipe)
        Socket,        // a socket
        Device,        // a device file
        Folder,        // a folder where the scan saw a file
        Unreadable,    // what an open would meet: `code`, `systemNumber` (io_error.h)
    };
    Trouble trouble = Trouble::None;
    std::string target;
    int code = 0;
    bool systemNumber = false;
};

class SourceFolder {
public:
    virtual ~SourceFolder() = default;

    // As host::openForReading, for the row `row` (a link to a file reads as
    // the file).
    virtual std::unique_ptr<File> openForReading(const std::string& row) = 0;

    // As host::regularFileSize, for the row `row`. Never throws.
    virtual std::optional<std::uint64_t> regularFileSize(const std::string& row) = 0;

    // What keeps the row `row` from being read as a file, found without
    // opening it (one look at what it is, and at a link that leads nowhere;
    // where the permission bits leave it open, whether this process may
    // read it), or its size. Never throws.
    virtual RowState look(const std::string& row) = 0;

    // Whether `path` (a host path) is the file of the row `row` itself: its
    // last step is the row's last step, as the host compares names, and the
    // folder it lies in is the row's folder (the same folder, however
    // reached). Another name of the same file (a hard link) is not. Never
    // throws.
    virtual bool isEntry(const std::string& row, const std::string& path) = 0;

    // The row `row`, as errors name it: the folder's text, which ends in its
    // separator, one more separator and the row in the host's syntax
    // (Compat: the doubled "\" in front of a member's name; see
    // container/FORMAT.md).
    virtual std::string pathOf(const std::string& row) const = 0;
};

// Opens the folder `folder` (a path text ending in its separator). One that
// cannot be opened gives the error listing it would: "Invalid filename" for
// a missing one, "File access denied" for one that may not be read.
std::unique_ptr<SourceFolder> openSourceFolder(const std::string& folder);

} // namespace dromlet::host
