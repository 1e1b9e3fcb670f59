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

// What SourceFolder::look gives for the rows [first, end) of `list`, and
// what their names are checked by, looked at by `threads` threads beside
// the calling one: the looks are system calls that overlap well, and the
// names' keys are worked out beside them, so that the calling thread is left
// to compare them.
std::vector<PackRecords::RowLook> lookAtRows(host::SourceFolder& folder, const FileList& list, int first, int end,
                                             int threads)
{
    std::vector<PackRecords::RowLook> looks(static_cast<std::size_t>(end - first));
    for (int i = first; i < end; ++i) looks[static_cast<std::size_t>(i - first)].row = list.row(i);
    const int stripes = threads + 1;
    const auto lookAtStripe = [&](int stripe) {
        for (std::size_t i = static_cast<std::size_t>(stripe); i < looks.size(); i += static_cast<std::size_t>(stripes)) {
            PackRecords::RowLook& look = looks[i];
            look.state = folder.look(look.row);
            try {
                if (const std::optional<std::string> stored = host::storedNameBytes(look.row))
                    look.storedLength = stored->size();
                look.key = host::landingKey(look.row, host::NameRules::Windows);
                look.refusal = host::relativeNameRefusal(look.row, host::NameRules::Windows);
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

PackProblem::Kind troubleKind(host::RowState::Trouble trouble)
{
    switch (trouble) {
    case host::RowState::Trouble::DanglingLink: return PackProblem::Kind::DanglingLink;
    case host::RowState::Trouble::Fifo: return PackProblem::Kind::Fifo;
    case host::RowState::Trouble::Socket: return PackProblem::Kind::Socket;
    case host::RowState::Trouble::Device: return PackProblem::Kind::Device;
    case host::RowState::Trouble::Folder: return PackProblem::Kind::Folder;
    case host::RowState::Trouble::None:
    case host::RowState::Trouble::Unreadable: break;
    }
    return PackProblem::Kind::Unreadable;
}

bool endsInDotOrBlank(const std::string& row)
{
    const auto separator = row.find_last_of('\\');
    const std::string_view last = separator == std::string::npos ? std::string_view(row) : std::string_view(row).substr(separator + 1);
    // A name of dots only is refused for that already.
    return !last.empty() && (last.back() == '.' || last.back() == ' ') && last.find_first_not_of(". ") != std::string_view::npos;
}

constexpr std::uint64_t kLargestSize = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

} // namespace

// One look at each row, without opening it: for many small members the opens
// would cost as much as the pack. The looks are taken a slice of rows at a
// time on the pack's worker threads, and used in row order, so that the
// problems come in the same order whatever the number of workers.
PackRecords::PackRecords(host::SourceFolder& folder, const std::string& container, const FileList& list)
    : folder_(folder)
{
    fillSignature(record_);
    files_.reserve(static_cast<std::size_t>(list.count()));
    const int threads = packWorkerThreads(list.count() - 1);
    for (int first = 1; first < list.count(); first += kLookSlice) {
        const int end = std::min(list.count(), first + kLookSlice);
        std::vector<RowLook> looks = lookAtRows(folder, list, first, end, threads);
        for (int i = first; i < end; ++i) {
            RowLook& look = looks[static_cast<std::size_t>(i - first)];
            // Every row that is the container: two links to one folder reach it
            // twice.
            if (folder.isEntry(look.row, container)) {
                ownRows_.push_back(i);
                continue;
            }
            ++members_;
            const host::RowState& state = look.state;
            if (state.size) {
                total_ += *state.size;
                if (!fitsSizeField(*state.size)) {
                    PackProblem p;
                    p.kind = PackProblem::Kind::TooLarge;
                    p.path = look.row;
                    p.size = *state.size;
                    p.limit = kLargestSize;
                    problems_.push_back(std::move(p));
                }
            } else {
                PackProblem p;
                p.kind = troubleKind(state.trouble);
                p.path = look.row;
                p.other = state.target;
                p.ioError = state.code;
                p.systemNumber = state.systemNumber;
                problems_.push_back(std::move(p));
            }
            addName(look, i, list);
        }
    }
}

std::optional<std::string> PackRecords::fillMember(int, const std::string& name, std::uint64_t size)
{
    if (!fitsSizeField(size)) return messages::tooLarge(name);
    dromlet::fillMember(record_, storedBytes(name), static_cast<std::int32_t>(size));
    return std::nullopt;
}

// The bytes stored for the row `name`. A name the code page names are
// written in cannot hold exactly, or whose bytes would read back as another
// name or none, names no file the container could give back: "Invalid
// filename", naming it as names are shown. The look found it before.
std::string PackRecords::storedBytes(const std::string& name) const
{
    std::optional<std::string> stored = host::storedNameBytes(name);
    if (!stored) throw host::IoError(host::kErrPathNotFound).concerning(host::shownNameBytes(folder_.pathOf(name)));
    return *std::move(stored);
}

void PackRecords::problem(PackProblem::Kind kind, const std::string& path, const std::string& other)
{
    PackProblem p;
    p.kind = kind;
    p.path = path;
    p.other = other;
    problems_.push_back(std::move(p));
}

// The problems of the path `look.row` that would make it come back under
// another name or not at all. Its length is that of the bytes stored;
// Windows compares the names they stand for, which is the row itself
// (storedBytes keeps only bytes that read back as it). What the look did
// not work out is worked out here.
void PackRecords::addName(RowLook& look, int row, const FileList& list)
{
    const std::string& name = look.row;
    if (!look.named) {
        if (const std::optional<std::string> stored = host::storedNameBytes(name)) look.storedLength = stored->size();
        look.key = host::landingKey(name, host::NameRules::Windows);
        look.refusal = host::relativeNameRefusal(name, host::NameRules::Windows);
    }
    if (!look.storedLength) {
        PackProblem p;
        p.kind = PackProblem::Kind::NotStorable;
        p.path = host::shownNameBytes(name);
        p.codePage = host::writtenNameCodePage();
        problems_.push_back(std::move(p));
    } else if (*look.storedLength > kLongestStoredName) {
        PackProblem p;
        p.kind = PackProblem::Kind::PathTooLong;
        p.path = name;
        p.size = *look.storedLength;
        p.limit = kLongestStoredName;
        problems_.push_back(std::move(p));
    }
    // The container goes to a flashing tool on Windows: a name Windows
    // refuses, or stores without its last dot or blank, is refused here on
    // every host.
    if (look.refusal) {
        PackProblem p;
        p.kind = PackProblem::Kind::RefusedOnWindows;
        p.path = name;
        p.refusal = *look.refusal;
        problems_.push_back(std::move(p));
    } else if (endsInDotOrBlank(name)) {
        problem(PackProblem::Kind::EndDroppedOnWindows, name);
    }
    // Windows keeps one file of paths it takes as one, and makes one folder
    // of folder steps it takes as one: unpacking there would lose a file, or
    // need a file and a folder of one name. Its keys join the steps by "/".
    const std::string& key = look.key;
    if (const auto it = files_.find(key); it != files_.end()) {
        problem(PackProblem::Kind::SameOnWindows, name, list.row(it->second));
        return;
    }
    if (const auto it = folders_.find(key); it != folders_.end()) {
        problem(PackProblem::Kind::FileAndFolder, name, list.row(it->second));
        return;
    }
    for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1)) {
        if (const auto it = files_.find(key.substr(0, slash)); it != files_.end()) {
            problem(PackProblem::Kind::FileAndFolder, name, list.row(it->second));
            return;
        }
    }
    for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
        folders_.try_emplace(key.substr(0, slash), row);
    files_.emplace(std::move(look.key), row);
}

} // namespace dromlet
