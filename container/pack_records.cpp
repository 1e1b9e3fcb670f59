#include "container/pack_records.h"

#include "container/member_record.h"
#include "container/messages.h"
#include "container/workers.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/path_safety.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace dromlet {
namespace {

bool fitsSizeField(std::uint64_t size)
{
    return size <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
}

// The sizes of the rows [first, end) of `list`, each as
// SourceFolder::regularFileSize gives it, and, when `names`, what their names
// are checked by, looked at by `threads` threads beside the calling one: the
// looks are system calls that overlap well, and the names' keys are worked
// out beside them, so that the calling thread is left to compare them.
std::vector<PackRecords::RowLook> lookAtRows(host::SourceFolder& folder, const FileList& list, int first, int end,
                                             int threads, bool names)
{
    std::vector<PackRecords::RowLook> looks(static_cast<std::size_t>(end - first));
    for (int i = first; i < end; ++i) looks[static_cast<std::size_t>(i - first)].row = list.row(i);
    const int stripes = threads + 1;
    const auto lookAtStripe = [&](int stripe) {
        for (std::size_t i = static_cast<std::size_t>(stripe); i < looks.size(); i += static_cast<std::size_t>(stripes)) {
            PackRecords::RowLook& look = looks[i];
            look.size = folder.regularFileSize(look.row);
            if (!names) continue;
            try {
                if (const std::optional<std::string> stored = host::storedNameBytes(look.row))
                    look.storedLength = stored->size();
                look.key = host::landingKey(look.row, host::NameRules::Windows);
                look.named = true;
            } catch (...) {
                // Left to the calling thread, which meets the same failure in
                // row order.
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads));
    int started = 0;
    try {
        for (; started < threads; ++started) helpers.emplace_back(lookAtStripe, started + 1);
    } catch (...) {
        // No more threads to be had (none, or no memory for one): the calling
        // thread looks at the rest; those started are joined below.
    }
    lookAtStripe(0);
    for (auto& helper : helpers) helper.join();
    for (int stripe = started + 1; stripe < stripes; ++stripe) lookAtStripe(stripe);
    return looks;
}

} // namespace

// One look at each row, without opening it: for many small members the opens
// would cost as much as the pack. The looks are taken a slice of rows at a
// time on the pack's worker threads, and used in row order.
PackRecords::PackRecords(host::SourceFolder& folder, const std::string& container, const FileList& list)
    : folder_(folder)
{
    fillSignature(record_);
    files_.reserve(static_cast<std::size_t>(list.count()));
    const int threads = packWorkerThreads(list.count() - 1);
    bool checking = true;
    for (int first = 1; first < list.count() && !stop_; first += kLookSlice) {
        const int end = std::min(list.count(), first + kLookSlice);
        // Once the checking has ended, later slices need only their sizes.
        std::vector<RowLook> looks = lookAtRows(folder, list, first, end, threads, checking);
        for (int i = first; i < end; ++i) {
            RowLook& look = looks[static_cast<std::size_t>(i - first)];
            // Every row that is the container: two links to one folder reach it
            // twice.
            if (folder.isEntry(look.row, container)) {
                ownRows_.push_back(i);
                if (checking) namesChecked_ = i + 1;
                continue;
            }
            const std::optional<std::uint64_t>& size = look.size;
            if (size) total_ += *size;
            if (!checking) continue;
            if (!size || !fitsSizeField(*size)) {
                checking = false;
                continue;
            }
            stop_ = addName(look);
            if (stop_) break;
            namesChecked_ = i + 1;
        }
    }
}

std::optional<std::string> PackRecords::fillMember(int row, const std::string& name, std::uint64_t size)
{
    if (!fitsSizeField(size)) return messages::tooLarge(name);
    if (row >= namesChecked_) {
        RowLook look;
        look.row = name;
        if (auto problem = addName(look)) return problem;
    }
    dromlet::fillMember(record_, storedBytes(name), static_cast<std::int32_t>(size));
    return std::nullopt;
}

// The bytes stored for the row `name`. A name the code page names are
// written in cannot hold exactly, or whose bytes would read back as another
// name or none, names no file the container could give back: "Invalid
// filename", naming it as names are shown.
std::string PackRecords::storedBytes(const std::string& name) const
{
    std::optional<std::string> stored = host::storedNameBytes(name);
    if (!stored) throw host::IoError(host::kErrPathNotFound).concerning(host::shownNameBytes(folder_.pathOf(name)));
    return *std::move(stored);
}

// Returns the message for the path `look.row` when it would come back under
// another name or not at all, nothing for one that is fine. Its length is
// that of the bytes stored; Windows compares the names they stand for, which
// is the row itself (storedBytes keeps only bytes that read back as it). What
// the look did not work out is worked out here, where a name that cannot be
// stored throws as storedBytes throws.
std::optional<std::string> PackRecords::addName(RowLook& look)
{
    const std::string& name = look.row;
    if (!look.storedLength) look.storedLength = storedBytes(name).size();
    if (!look.named) look.key = host::landingKey(name, host::NameRules::Windows);
    if (*look.storedLength > kLongestStoredName) return messages::nameTooLong(name);
    // Windows keeps one file of paths it takes as one, and makes one folder
    // of folder steps it takes as one: unpacking there would lose a file, or
    // need a file and a folder of one name. Its keys join the steps by "/".
    const std::string& key = look.key;
    if (files_.count(key) != 0 || folders_.count(key) != 0) return messages::sameStoredName(name);
    for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
        if (files_.count(key.substr(0, slash)) != 0) return messages::sameStoredName(name);
    for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
        folders_.insert(key.substr(0, slash));
    files_.insert(std::move(look.key));
    return std::nullopt;
}

} // namespace dromlet
