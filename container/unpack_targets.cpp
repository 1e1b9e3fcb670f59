#include "container/unpack_targets.h"

#include "container/io_boundary.h"
#include "container/member_record.h"
#include "container/record_walk.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/path_safety.h"
#include "host/path_syntax.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace dromlet {
namespace {

// What the members written before a member leave on the way to it: the
// files they wrote and the folders they made, by landing key.
class Written {
public:
    // The failure the member with landing key `key` meets among the files
    // and folders the earlier members wrote, if any.
    std::optional<host::IoError> meets(const std::string& key, const std::string& memberPath,
                                       const std::string& path) const
    {
        for (std::size_t at = key.find('/'); at != std::string::npos; at = key.find('/', at + 1)) {
            if (files_.contains(key.substr(0, at))) return host::IoError(host::kErrNotAFolder).concerning(memberPath);
        }
        if (folders_.contains(key)) return host::IoError(host::kErrAccessDenied).concerning(path);
        return std::nullopt;
    }

    void wrote(const std::string& key)
    {
        files_.insert(key);
        for (std::size_t at = key.find('/'); at != std::string::npos; at = key.find('/', at + 1))
            folders_.insert(key.substr(0, at));
    }

private:
    std::unordered_set<std::string> files_;
    std::unordered_set<std::string> folders_;
};

// The member's path with its steps joined by the host's separator, as the
// writer names a file that stands in the way of one of its folders.
std::string memberPath(const std::string& folder, const std::string& name)
{
    std::string joined;
    std::string step;
    const auto add = [&] {
        if (!step.empty() && step != ".") {
            if (!joined.empty()) joined += host::folderSeparator();
            joined += step;
        }
        step.clear();
    };
    for (const char c : name) {
        if (c == '\\' || c == '/')
            add();
        else
            step += c;
    }
    add();
    return folder + host::folderSeparator() + joined;
}

} // namespace

TargetsLook lookAtTargets(const std::string& container, const std::string& folder, ExistingFiles existing,
                          const MemberChoice& chosen, const StopRequest& stop)
{
    TargetsLook look;
    std::vector<Result> stops;
    std::set<std::string> told;
    // The existing files as they were before the unpack, by landing key: a
    // member written twice is decided on once.
    std::unordered_map<std::string, bool> decided;
    Written written;
    const auto stopAt = [&](const host::IoError& error) {
        if (told.insert(error.path()).second) stops.push_back(Result::failed(error));
    };
    look.result = ioErrorsAsResult([&] {
        const auto file = host::openForReading(container);
        look.containerTime = host::modificationTime(container);
        const WalkEnd end = walkRecords(*file, {}, stop, [&](WalkedRecord& record) {
            if (!recordMakesFile(record.header)) return Result::done();
            const std::optional<std::string> read = host::readStoredName(record.header.fileNameText());
            const std::string name = read ? *read : host::shownStoredName(record.header.fileNameText());
            if (chosen && !chosen(name)) {
                look.notChosen.insert(record.offset);
                return Result::done();
            }
            const std::string path = folder + host::folderSeparator() + name;
            if (!read || host::relativeNameRefusal(name, host::hostNameRules())) {
                stopAt(host::IoError(host::kErrPathNotFound).concerning(path));
                return Result::done();
            }
            const std::string key = host::hostLandingKey(name);
            if (const auto met = written.meets(key, memberPath(folder, name), path)) {
                stopAt(*met);
                return Result::done();
            }
            const auto seen = decided.find(key);
            if (seen != decided.end()) {
                // Kept, or written over once already.
                if (!seen->second) written.wrote(key);
                return Result::done();
            }
            const host::MemberTarget target = host::lookAtMember(folder, name);
            bool keep = false;
            if (target.exists) {
                const bool newer = look.containerTime && target.modified > *look.containerTime;
                switch (existing) {
                case ExistingFiles::Replace: break;
                case ExistingFiles::KeepOld:
                case ExistingFiles::SkipOld: keep = true; break;
                case ExistingFiles::KeepNewer: keep = newer; break;
                }
                if (newer && !keep) look.newer.push_back({name, target.modified});
            }
            // A file that is kept is not written: what keeps it from being
            // written stops nothing.
            if (target.refusal && !keep) {
                stopAt(*target.refusal);
                return Result::done();
            }
            decided.emplace(key, keep);
            if (keep)
                look.kept.insert(key);
            else
                written.wrote(key);
            return Result::done();
        });
        if (end.result.outcome == Outcome::Interrupted) return end.result;
        if (end.result.outcome == Outcome::Failed && !end.damaged) return end.result;
        return Result::done();
    });
    if (look.result.outcome == Outcome::Done && !stops.empty()) {
        look.targetsStop = true;
        look.result = std::move(stops.front());
        look.result.others.assign(std::make_move_iterator(stops.begin() + 1), std::make_move_iterator(stops.end()));
    }
    std::stable_sort(look.newer.begin(), look.newer.end(),
                     [](const ReplacedFile& a, const ReplacedFile& b) { return a.modified > b.modified; });
    return look;
}

} // namespace dromlet
