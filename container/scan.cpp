#include "container/scan.h"

#include "container/io_boundary.h"
#include "container/messages.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_syntax.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dromlet {
namespace {

// One scan of a tree: the rows go to the list in listing order, a
// subfolder's where it is listed.
class TreeWalk {
public:
    TreeWalk(const std::string& top, FileList& list, const Feedback& feedback, PackProblems& problems)
        : top_(top), list_(list), feedback_(feedback), problems_(problems)
    {
    }

    // Lists the top folder, which `search` has begun with `first`; `key` is
    // its identity.
    Result run(host::DirSearch& search, host::DirEntry& first, host::FolderKey key)
    {
        path_.push_back(key);
        // Compat: row 0 is the top folder's "..", never packed. A drive's
        // root lists no "." and "..": the row stands in for it there, and the
        // root's first entry is taken as any other.
        list_.append("..");
        if (first.name != "." && first.name != "..") {
            if (Result r = take(first, top_, {}); r.outcome != Outcome::Done) return r;
        }
        return listRest(search, top_, {});
    }

private:
    // The entries of `folder` (a host path ending in its separator) after
    // the one `search` gave first; `prefix` is its relative path ending in
    // "\" (empty for the top folder).
    Result listRest(host::DirSearch& search, const std::string& folder, const std::string& prefix)
    {
        host::DirEntry entry;
        while (search.next(entry)) {
            if (feedback_.shouldStop()) return Result::interrupted();
            if (entry.name == "." || entry.name == "..") continue;
            if (Result r = take(entry, folder, prefix); r.outcome != Outcome::Done) return r;
        }
        return Result::done();
    }

    Result take(const host::DirEntry& entry, const std::string& folder, const std::string& prefix)
    {
        // Only a POSIX name holds "\": every reader of a row splits it
        // there, so it would name another file.
        if (entry.name.find('\\') != std::string::npos) {
            PackProblem problem;
            problem.kind = PackProblem::Kind::BackslashInName;
            problem.path = prefix + entry.name;
            problems_.push_back(std::move(problem));
            return Result::done();
        }
        if (!entry.isDirectory()) {
            // A file a replacement writes until it is complete (one left by
            // a process that was killed, or one being written now) is no
            // file of the folder's.
            if (host::isTemporaryFileName(entry.name)) return Result::done();
            list_.append(prefix + entry.name);
            ++files_;
            return Result::done();
        }
        return descend(folder + entry.name, prefix + entry.name);
    }

    // The subfolder at `path` (no trailing separator), whose files are
    // stored under `relative` + "\" + their names.
    Result descend(const std::string& path, const std::string& relative)
    {
        const std::string folder = path + host::folderSeparator();
        // What keeps it from being listed is a problem of the tree: skipped
        // without a word, its files would be missing from a pack that says
        // it is complete.
        host::FolderKey key;
        try {
            key = host::checkListable(folder);
        } catch (const host::IoError& error) {
            PackProblem problem;
            problem.kind = PackProblem::Kind::Unreadable;
            problem.folder = true;
            problem.path = relative;
            problem.ioError = error.code();
            problem.systemNumber = error.systemNumber();
            problems_.push_back(std::move(problem));
            return Result::done();
        }
        // Index 0 is no identity (some network shares give none): such a
        // folder is never taken for one on the way down.
        if (key.index != 0 && std::find(path_.begin(), path_.end(), key) != path_.end()) {
            PackProblem problem;
            problem.kind = PackProblem::Kind::FolderLoop;
            problem.path = relative;
            problems_.push_back(std::move(problem));
            return Result::done();
        }
        const std::uint64_t filesBefore = files_;
        host::DirEntry entry;
        const auto search = host::findFirst(folder + "*.*", entry);
        if (search) {
            path_.push_back(key);
            // The first entry of a folder that is not a drive's root is ".".
            if (entry.name != "." && entry.name != "..") {
                if (Result r = take(entry, folder, relative + '\\'); r.outcome != Outcome::Done) return r;
            }
            const Result rest = listRest(*search, folder, relative + '\\');
            path_.pop_back();
            if (rest.outcome != Outcome::Done) return rest;
        }
        // No file anywhere below it: neither it nor its empty subfolders
        // come back from the container.
        if (files_ == filesBefore && feedback_.emptyFolder) feedback_.emptyFolder(relative);
        return Result::done();
    }

    const std::string& top_;
    FileList& list_;
    const Feedback& feedback_;
    PackProblems& problems_;
    // The folders from the top down to the one being listed.
    std::vector<host::FolderKey> path_;
    // The files listed so far.
    std::uint64_t files_ = 0;
};

} // namespace

Result ScanDir(const std::string& folder, FileList& list, const Feedback& feedback)
{
    return ioErrorsAsResult([&] {
        host::DirEntry first;
        const auto search = host::findFirst(folder + "*.*", first);
        if (!search) return Result::done();
        PackProblems problems;
        Result scan = TreeWalk(folder, list, feedback, problems).run(*search, first, host::checkListable(folder));
        if (scan.outcome == Outcome::Done && !problems.empty()) return Result::failed(std::move(problems));
        return scan;
    });
}

std::string endingInSeparator(const std::string& folder, char separator)
{
    return !folder.empty() && folder.back() == separator ? folder : folder + separator;
}

Result scanForPack(const std::string& folder, FileList& list, const Feedback& feedback, std::string& scanned,
                   PackProblems& problems)
{
    list.clear();
    scanned = endingInSeparator(folder, host::folderSeparator());
    if (feedback.scanning) feedback.scanning(scanned);
    // A folder that cannot be listed would scan to no rows and pack into an
    // empty container, as if it were an empty folder.
    const host::FolderKey key = host::checkListable(scanned);
    host::DirEntry first;
    const auto search = host::findFirst(scanned + "*.*", first);
    if (!search) return Result::done();
    return TreeWalk(scanned, list, feedback, problems).run(*search, first, key);
}

} // namespace dromlet
