#include "container/verify.h"

#include "container/data_copy.h"
#include "container/file_list.h"
#include "container/fir_entry_header.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/pack_records.h"
#include "container/read_ahead.h"
#include "container/workers.h"
#include "container/io_boundary.h"
#include "container/record_walk.h"
#include "container/scan.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/source_folder.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <optional>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dromlet {
namespace {

using Kind = VerifyFinding::Kind;

// Read ahead while only the records are wanted: enough to spare a read per
// small member, little enough that a large member's skipped data cost no
// noticeable copy.
constexpr std::size_t kRecordReadAhead = 64 * 1024;

VerifyFinding finding(Kind kind, std::string name = {})
{
    VerifyFinding f;
    f.kind = kind;
    f.name = std::move(name);
    return f;
}

VerifyFinding at(VerifyFinding f, std::uint64_t offset)
{
    f.offset = offset;
    f.hasOffset = true;
    return f;
}

// A record of the container that the folder's files are matched against.
struct Stored {
    std::string name;  // the stored bytes, which a pack now is compared by
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::size_t nextSameName = kNone;  // the next record stored under the same name
    bool matched = false;
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
};

// The container's records by stored FileName, in file order. Two records
// of the same name are matched in turn, so each name keeps where its chain
// ends and its first record not matched yet: adding and matching cost the
// same however many records share a name.
class StoredIndex {
public:
    void add(std::string name, std::uint64_t offset, std::uint64_t size)
    {
        const std::size_t index = records_.size();
        const auto [it, inserted] = chains_.try_emplace(name, Chain{index, index});
        if (!inserted) {
            records_[it->second.last].nextSameName = index;
            it->second.last = index;
            if (it->second.unmatched == Stored::kNone) it->second.unmatched = index;
        }
        records_.push_back({std::move(name), offset, size});
    }

    // The first record of `name` not matched yet, now matched; none when
    // there is none.
    Stored* match(const std::string& name)
    {
        const auto it = chains_.find(name);
        if (it == chains_.end() || it->second.unmatched == Stored::kNone) return nullptr;
        Stored& record = records_[it->second.unmatched];
        it->second.unmatched = record.nextSameName;
        record.matched = true;
        return &record;
    }

    std::size_t indexOf(const Stored* record) const { return static_cast<std::size_t>(record - records_.data()); }
    const std::vector<Stored>& records() const { return records_; }

private:
    struct Chain {
        std::size_t unmatched;  // records before it in the chain are matched
        std::size_t last;
    };
    std::vector<Stored> records_;
    std::unordered_map<std::string, Chain> chains_;
};

// Reads a file at any offset through a window of its bytes: reading on where
// the last read ended costs no call until the window is used up.
class WindowReader {
public:
    WindowReader(host::File& file, std::span<char> buffer) : file_(file), buffer_(buffer) {}

    // `count` bytes at `offset` (count at most the buffer's size), fewer only
    // at the end of the file; empty past it. Valid until the next call.
    std::span<const char> view(std::uint64_t offset, std::size_t count)
    {
        const bool inside = offset >= start_ && offset < start_ + length_;
        // A window shorter than the buffer ends where the file ends.
        const bool whole = inside && (offset + count <= start_ + length_ || length_ < buffer_.size());
        if (!whole) {
            if (offset != position_) file_.seek(offset);
            start_ = offset;
            length_ = file_.read(buffer_.data(), buffer_.size());
            position_ = start_ + length_;
        }
        if (offset >= start_ + length_) return {};
        const auto from = static_cast<std::size_t>(offset - start_);
        return {buffer_.data() + from, std::min(count, length_ - from)};
    }

private:
    host::File& file_;
    std::span<char> buffer_;
    std::uint64_t start_ = 0;
    std::size_t length_ = 0;
    // Where the file stands; unknown at first, since others read it before.
    std::uint64_t position_ = std::numeric_limits<std::uint64_t>::max();
};

// A member's landing key (host/path_safety.h) under one comparison of names,
// and the keys of the folders on its way, nearest the top first.
struct PathKeys {
    std::string file;
    std::vector<std::string> ownFolders;  // where the folders' keys are not parts of `file`
    std::vector<std::string_view> folders;

    // By Windows' comparison, whose key of a path is its steps' keys joined
    // by "/": a folder's key is the file's key up to a "/".
    static void windows(std::string_view name, PathKeys& keys)
    {
        keys.file = host::landingKey(name, host::NameRules::Windows);
        keys.folders.clear();
        for (std::size_t at = keys.file.find('/'); at != std::string::npos; at = keys.file.find('/', at + 1))
            keys.folders.push_back(std::string_view(keys.file).substr(0, at));
    }

    // By this host's comparison, each part of the path keyed by itself.
    static void host(std::string_view name, PathKeys& keys)
    {
        keys.file = host::hostLandingKey(name);
        keys.ownFolders.clear();
        for (std::size_t at = name.find_first_of("\\/"); at != std::string::npos;
             at = name.find_first_of("\\/", at + 1)) {
            std::string key = host::hostLandingKey(name.substr(0, at));
            // Empty steps stay where they are: "\\a" is written as "a".
            if (!key.empty()) keys.ownFolders.push_back(std::move(key));
        }
        keys.folders.assign(keys.ownFolders.begin(), keys.ownFolders.end());
    }
};

// Landing keys and what each stands for, in one table that grows by
// doubling: the keys' bytes side by side in one string and the slots in one
// vector, so that a container of many members costs no allocation for each
// and its table goes in two frees. An entry keeps its index for as long as
// the table lives.
class KeyTable {
public:
    static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
    struct Entry {
        std::uint64_t file = kNone;    // the record that last wrote the file
        std::uint64_t folder = kNone;  // the record that first made the folder
        std::uint64_t nameAt = 0;      // where the name `file` was written as begins (Landing::names_)
        std::uint32_t nameLength = 0;
    };

    // The index of the entry of `key`, made empty where there was none.
    std::uint32_t add(std::string_view key)
    {
        if (2 * (entries_.size() + 1) > slots_.size()) grow();
        const std::size_t hash = std::hash<std::string_view>{}(key);
        std::size_t at = hash & (slots_.size() - 1);
        for (; slots_[at].entry != kEmpty; at = (at + 1) & (slots_.size() - 1))
            if (slots_[at].hash == hash && keyOf(slots_[at]) == key) return slots_[at].entry;
        slots_[at] = {hash, bytes_.size(), static_cast<std::uint32_t>(key.size()),
                      static_cast<std::uint32_t>(entries_.size())};
        bytes_.append(key);
        entries_.emplace_back();
        return slots_[at].entry;
    }

    // The entry of `key`, if there is one.
    const Entry* find(std::string_view key) const
    {
        if (slots_.empty()) return nullptr;
        const std::size_t hash = std::hash<std::string_view>{}(key);
        for (std::size_t at = hash & (slots_.size() - 1); slots_[at].entry != kEmpty; at = (at + 1) & (slots_.size() - 1))
            if (slots_[at].hash == hash && keyOf(slots_[at]) == key) return &entries_[slots_[at].entry];
        return nullptr;
    }

    Entry& operator[](std::uint32_t index) { return entries_[index]; }

private:
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
    struct Slot {
        std::size_t hash = 0;
        std::size_t offset = 0;  // of the key's bytes
        std::uint32_t length = 0;
        std::uint32_t entry = kEmpty;
    };

    std::string_view keyOf(const Slot& slot) const { return std::string_view(bytes_).substr(slot.offset, slot.length); }

    void grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.entry == kEmpty) continue;
            std::size_t at = slot.hash & (slots_.size() - 1);
            while (slots_[at].entry != kEmpty) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;  // a power of two of them, at most half in use
    std::string bytes_;
    std::vector<Entry> entries_;
};

// The files and folders that unpacking into an empty folder makes, by their
// landing keys under one comparison of names: one entry for each key, which
// may stand for a file, a folder or (where a member was refused) both, and
// may be empty, which reads as nothing there.
class Landing {
public:
    // The record whose file stands where the path needs a folder, or the
    // first record whose path made a folder where it needs its file; none
    // when neither is there.
    std::optional<std::uint64_t> blocking(const PathKeys& keys)
    {
        file_ = entries_.add(keys.file);
        if (const std::uint64_t folder = entries_[file_].folder; folder != KeyTable::kNone) return folder;
        // The folders of the member landed last are folders, none of them a
        // file: members of one folder usually come together.
        if (sameFoldersAsLast(keys)) return std::nullopt;
        for (const std::string_view folder : keys.folders) {
            const KeyTable::Entry* entry = entries_.find(folder);
            if (entry && entry->file != KeyTable::kNone) return entry->file;
        }
        return std::nullopt;
    }

    // A record that wrote a file: where it is, and the name it wrote it as.
    struct Writer {
        std::uint64_t offset = 0;
        std::string name;
    };

    // Records the file of the record at `offset`, stored as `name`, and the
    // folders on its way, where blocking() for the same keys found nothing in
    // the way. Returns the record that wrote that file before, if any.
    std::optional<Writer> land(const PathKeys& keys, std::uint64_t offset, std::string_view name)
    {
        if (!sameFoldersAsLast(keys)) {
            lastFolders_.clear();
            for (const std::string_view folder : keys.folders) {
                KeyTable::Entry& entry = entries_[entries_.add(folder)];
                if (entry.folder == KeyTable::kNone) entry.folder = offset;
                lastFolders_.emplace_back(folder);
            }
        }
        KeyTable::Entry& entry = entries_[file_];
        const std::uint64_t earlier = std::exchange(entry.file, offset);
        const std::string_view earlierName = std::string_view(names_).substr(entry.nameAt, entry.nameLength);
        // A file's name is kept only when it differs from its key's last one.
        Writer writer;
        if (earlier != KeyTable::kNone) writer = {earlier, std::string(earlierName)};
        if (earlier == KeyTable::kNone || earlierName != name) {
            entry.nameAt = names_.size();
            entry.nameLength = static_cast<std::uint32_t>(name.size());
            names_.append(name);
        }
        if (earlier == KeyTable::kNone) return std::nullopt;
        return writer;
    }

private:
    bool sameFoldersAsLast(const PathKeys& keys) const
    {
        return !lastFolders_.empty() && std::equal(keys.folders.begin(), keys.folders.end(), lastFolders_.begin(),
                                                   lastFolders_.end());
    }

    KeyTable entries_;
    std::string names_;       // the files' names side by side (KeyTable::Entry::nameAt)
    std::uint32_t file_ = 0;  // the entry of the path blocking() looked at last
    std::vector<std::string> lastFolders_;
};

// What unpacking into an empty folder makes of each member, in record order:
// the names it refuses, the paths that need a folder where an earlier member
// wrote a file (or the other way round), and the members that land in a file
// an earlier one wrote. Its findings are handed to `out`.
class NameCheck {
public:
    // What unpacking makes of the member stored as `stored`: a name holding
    // a byte its code page does not define; a refusal of the name it stands
    // for, by every host's rules and then by Windows' (which are this host's
    // own on Windows); a stop where its path needs a folder in the place of
    // an earlier member's file, or its file the place of an earlier member's
    // folder; else its file, which an earlier member may have written.
    void check(const std::string& stored, std::uint64_t offset, std::vector<VerifyFinding>& out)
    {
        const std::optional<std::string> read = host::readStoredName(stored);
        if (!read) {
            VerifyFinding f = at(finding(Kind::RefusedName, host::shownStoredName(stored)), offset);
            f.refusal = host::NameRefusal::UndefinedByte;
            out.push_back(std::move(f));
            return;
        }
        const std::string& name = *read;
        // The Windows rules refuse whatever every host's rules refuse (they
        // check the same first): a name they take is taken by both.
        auto refusal = host::relativeNameRefusal(name, host::NameRules::Windows);
        bool windowsOnly = false;
        if (refusal) {
            if (const auto everywhere = host::relativeNameRefusal(name, host::NameRules::Portable))
                refusal = everywhere;
            else
                windowsOnly = true;
        }
        if (refusal) {
            VerifyFinding f = at(finding(Kind::RefusedName, name), offset);
            f.refusal = *refusal;
            f.windowsOnly = windowsOnly;
            out.push_back(std::move(f));
            // A name refused everywhere writes nothing; one only Windows
            // refuses is written here, where it may land on another's file.
            if (!windowsOnly || host::hostNameRules() == host::NameRules::Windows) return;
        }
        // Windows' comparison on every host, and on Windows the system's own
        // as well (the code page's letters). Elsewhere the host compares the
        // bytes, and names with the same bytes are alike for Windows too.
        const bool hereToo = host::hostNameRules() == host::NameRules::Windows;
        PathKeys::windows(name, windowsKeys_);
        if (hereToo) PathKeys::host(name, hostKeys_);
        std::optional<std::uint64_t> blocking = landed_.blocking(windowsKeys_);
        if (!blocking && hereToo) blocking = landedHere_.blocking(hostKeys_);
        if (blocking) {
            VerifyFinding f = at(finding(Kind::NeedsFolder, name), offset);
            f.earlierOffset = *blocking;
            out.push_back(std::move(f));
            return;
        }
        std::optional<Landing::Writer> earlier = landed_.land(windowsKeys_, offset, name);
        std::optional<Landing::Writer> here;
        if (hereToo) {
            here = landedHere_.land(hostKeys_, offset, name);
            if (here && (!earlier || here->offset > earlier->offset)) earlier = here;
        }
        if (!earlier) return;
        VerifyFinding f = at(finding(Kind::WrittenTwice, name), offset);
        f.earlierOffset = earlier->offset;
        if (earlier->name != name) f.earlierName = earlier->name;
        // Elsewhere than on Windows the host keeps two names apart that only
        // Windows takes as one.
        f.windowsOnly = hereToo ? !here : host::hostLandingKey(name) != host::hostLandingKey(earlier->name);
        out.push_back(std::move(f));
    }

private:
    // What the members checked so far made, by Windows' comparison of names
    // and, on Windows, by this host's own.
    Landing landed_;
    Landing landedHere_;
    PathKeys windowsKeys_;  // kept from member to member for their memory
    PathKeys hostKeys_;
};

// The records of a walk, checked (NameCheck) and, where they are to be
// matched against a folder's files, indexed (StoredIndex) in record order on
// a thread of their own while the walk reads on; the findings come back to
// the walking thread, which reports them, in order. A few records are
// checked on the walking thread when handed over; so are all of them where
// no thread can be had.
class RecordChecks {
public:
    RecordChecks(StoredIndex& index, bool indexed) : index_(index), indexed_(indexed) {}

    ~RecordChecks()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workToDo_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    RecordChecks(const RecordChecks&) = delete;
    RecordChecks& operator=(const RecordChecks&) = delete;

    // The record at `offset`, stored as `stored` with `size` bytes of data;
    // its name is checked when unpacking makes a file of it.
    void add(std::string stored, std::uint64_t offset, std::uint64_t size, bool makesFile)
    {
        filling_.push_back({std::move(stored), offset, size, makesFile});
        if (filling_.size() < kBatch) return;
        if (!thread_.joinable() && !threadRefused_) {
            try {
                thread_ = std::thread([this] { work(); });
            } catch (const std::system_error&) {
                threadRefused_ = true;
            }
        }
        if (!thread_.joinable()) {
            checkHere();
            return;
        }
        std::unique_lock lock(mutex_);
        // What is handed over stays bounded, whatever the thread's pace.
        batchTaken_.wait(lock, [&] { return queue_.size() < kMostWaiting || failure_; });
        rethrowFailure();
        queue_.push_back(std::exchange(filling_, {}));
        filling_.reserve(kBatch);
        lock.unlock();
        workToDo_.notify_one();
    }

    // Hands each finding of the records checked so far to `report`, in
    // record order.
    template <typename Report>
    void reportChecked(const Report& report)
    {
        std::vector<VerifyFinding> found;
        {
            const std::lock_guard lock(mutex_);
            found.swap(found_);
            rethrowFailure();
        }
        for (const VerifyFinding& f : found) report(f);
    }

    // Waits until every record added was checked, then reports as
    // reportChecked does.
    template <typename Report>
    void finish(const Report& report)
    {
        if (thread_.joinable()) {
            std::unique_lock lock(mutex_);
            if (!filling_.empty()) queue_.push_back(std::exchange(filling_, {}));
            workToDo_.notify_one();
            allChecked_.wait(lock, [&] { return (queue_.empty() && !checking_) || failure_; });
        }
        checkHere();
        reportChecked(report);
    }

private:
    struct Record {
        std::string stored;
        std::uint64_t offset;
        std::uint64_t size;
        bool makesFile;
    };
    static constexpr std::size_t kBatch = 256;
    static constexpr std::size_t kMostWaiting = 64;

    void checkBatch(std::vector<Record>& batch, std::vector<VerifyFinding>& out)
    {
        for (Record& record : batch) {
            if (record.makesFile) names_.check(record.stored, record.offset, out);
            if (indexed_) index_.add(std::move(record.stored), record.offset, record.size);
        }
    }

    void checkHere()
    {
        std::vector<VerifyFinding> out;
        checkBatch(filling_, out);
        filling_.clear();
        const std::lock_guard lock(mutex_);
        found_.insert(found_.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    }

    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            workToDo_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            std::vector<Record> batch = std::move(queue_.front());
            queue_.pop_front();
            checking_ = true;
            lock.unlock();
            batchTaken_.notify_one();
            std::vector<VerifyFinding> out;
            std::exception_ptr failure;
            try {
                checkBatch(batch, out);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            checking_ = false;
            found_.insert(found_.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
            if (failure) failure_ = failure;
            if (failure_ || queue_.empty()) allChecked_.notify_all();
            if (failure_) {
                batchTaken_.notify_all();
                return;
            }
        }
    }

    // Under mutex_.
    void rethrowFailure()
    {
        if (failure_) std::rethrow_exception(failure_);
    }

    StoredIndex& index_;
    const bool indexed_;
    NameCheck names_;
    std::vector<Record> filling_;  // the walking thread's own
    bool threadRefused_ = false;   // the walking thread's own
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable workToDo_;
    std::condition_variable batchTaken_;
    std::condition_variable allChecked_;
    // Under mutex_:
    std::deque<std::vector<Record>> queue_;
    std::vector<VerifyFinding> found_;
    std::exception_ptr failure_;
    bool checking_ = false;
    bool stopping_ = false;
};

class Verifier {
public:
    Verifier(const Feedback& feedback, const VerifyFindings& findings) : feedback_(feedback), findings_(findings) {}

    // Walks every record as unpacking does, reporting damage and refused
    // names; with `readData`, reads the data as well, else passes over them
    // and keeps each record for the match against a folder. Ends Done at
    // the end of the container or where damage ends the walk (reported),
    // Interrupted at a stop.
    Result walkContainer(host::File& container, bool readData)
    {
        CopyBuffer buffer(readData ? kCopyBufferSize : kRecordReadAhead);
        const std::uint64_t length = container.size();
        if (readData && feedback_.total) feedback_.total(length);
        checks_.emplace(index_, !readData);
        std::uint64_t walked = 0;
        const WalkEnd end = walkRecords(container, buffer, feedback_.stopRequested, [&](WalkedRecord& record) {
            const bool makesFile = recordMakesFile(record.header);
            checks_->add(record.header.fileNameText(), record.offset, record.size, makesFile);
            // What was found so far is told as the walk goes on.
            if (++walked % 1024 == 0) checks_->reportChecked([&](const VerifyFinding& f) { tell(f); });
            if (readData) {
                record.dataTaken = true;
                if (Result read = readThrough(container, record, buffer); read.outcome != Outcome::Done) return read;
            }
            if (makesFile) {
                ++summary_.members;
                summary_.bytes += record.size;
            }
            return Result::done();
        });
        // The names are told before what ended the walk; against a folder,
        // the checks go on while it is scanned.
        if (readData || end.damaged || end.result.outcome != Outcome::Done) finishChecks();
        if (end.damaged) damaged(end.result.message.c_str(), end.offset, end.name);
        if (end.result.outcome == Outcome::Interrupted) return end.result;
        if (end.result.outcome == Outcome::Done && readData && feedback_.progress) feedback_.progress(length);
        return Result::done();
    }

    // Compares the records kept by walkContainer with those a pack of
    // `folder` into `containerPath` would write, member by member, in pack
    // order.
    Result compareWithFolder(host::File& container, const std::string& containerPath, const std::string& folderText)
    {
        VectorFileList list;
        std::string scanned;
        PackProblems problems;
        Result scan = scanForPack(folderText, list, feedback_, scanned, problems);
        finishChecks();
        if (scan.outcome != Outcome::Done) return scan;
        if (feedback_.shouldStop()) return Result::interrupted();
        const auto folder = host::openSourceFolder(scanned);
        std::optional<PackRecords> records;
        records.emplace(*folder, containerPath, list);
        problems.insert(problems.end(), records->problems().begin(), records->problems().end());
        if (!problems.empty()) {
            for (const PackProblem& problem : problems) packStops(problem);
            return Result::done();
        }

        CopyBuffer containerBuffer(kCopyBufferSize / 2);
        CopyBuffer memberBuffer(kCopyBufferSize / 2);
        WindowReader stored(container, containerBuffer);
        if (feedback_.total) feedback_.total(container.size());

        // The files are opened, and small ones read, on the pack's worker
        // threads ahead of the comparison, in the order it takes them.
        MemberReadAhead ahead(*folder, packWorkerThreads(list.count() - 1));
        int queued = 1;
        const auto queueAhead = [&] {
            for (; queued < list.count() && ahead.wantsMore(); ++queued)
                if (!records->passesOver(queued)) ahead.queue(list.row(queued));
        };

        std::size_t lastIndex = 0;
        bool inOrder = true;
        // The signature record, then row 1 onward: row 0 is never packed.
        for (int row = 0; row < list.count(); ++row) {
            if (feedback_.shouldStop()) return Result::interrupted();
            std::unique_ptr<host::File> member;
            std::uint64_t size = 0;
            std::string rowName;
            if (row > 0) {
                if (records->passesOver(row)) continue;
                queueAhead();
                MemberReadAhead::Member taken = ahead.take();
                const std::string name = std::move(taken.row);
                rowName = name;
                member = std::move(taken.file);
                size = member->openedVersion().size;
                std::optional<std::string> stop;
                try {
                    stop = records->fillMember(row, name, size);
                } catch (const host::IoError& refused) {
                    stop = refusal(refused);
                }
                if (stop) {
                    packStops(*stop);
                    return Result::done();
                }
            }
            const FirEntryHeader& expected = records->record();
            const std::string bytes = expected.fileNameText();
            // Worked out only for a finding: most members have none.
            const auto name = [&] { return host::shownStoredName(bytes); };
            Stored* match = index_.match(bytes);
            if (!match) {
                report(finding(Kind::OnlyInFolder, name()));
                continue;
            }
            const std::size_t index = index_.indexOf(match);
            if (index < lastIndex) inOrder = false;
            lastIndex = index;
            const Comparison comparison = compareMember(stored, *match, expected, member.get(), rowName, size, memberBuffer);
            // A member that changed while it was read would stop the pack.
            if (comparison != Comparison::Ended && member && member->version() != member->openedVersion()) {
                packStops(messages::fileChanged(rowName));
                return Result::done();
            }
            switch (comparison) {
            case Comparison::Same: break;
            case Comparison::DataDiffer: report(at(finding(Kind::Changed, name()), match->offset)); break;
            case Comparison::RecordDiffers: report(at(finding(Kind::RecordDiffers, name()), match->offset)); break;
            case Comparison::Ended: return interrupted_ ? Result::interrupted() : Result::done();
            }
        }
        for (const Stored& record : index_.records())
            if (!record.matched) report(at(finding(Kind::OnlyInContainer, host::shownStoredName(record.name)), record.offset));
        if (!inOrder) report(finding(Kind::OrderDiffers));
        if (feedback_.progress) feedback_.progress(container.size());
        return Result::done();
    }

    VerifySummary summary(Result result)
    {
        summary_.result = std::move(result);
        return summary_;
    }

    // Waits for the checks of the records walked and tells what they found.
    // Before anything else is told, and wherever the work ends.
    void finishChecks()
    {
        if (!checks_) return;
        checks_->finish([&](const VerifyFinding& f) { tell(f); });
        checks_.reset();
    }

private:
    void report(const VerifyFinding& f)
    {
        finishChecks();
        tell(f);
    }

    void tell(const VerifyFinding& f)
    {
        const bool nameForWindows = f.kind == Kind::RefusedName && f.windowsOnly;
        if (f.kind == Kind::Damaged || f.kind == Kind::RefusedName || f.kind == Kind::NeedsFolder ||
            f.kind == Kind::WrittenTwice)
            summary_.wouldUnpack = false;
        if (!nameForWindows) summary_.sameAsPack = false;
        findings_(f);
    }

    void damaged(const char* message, std::uint64_t offset, std::string name)
    {
        VerifyFinding f = at(finding(Kind::Damaged, std::move(name)), offset);
        f.message = message;
        report(f);
    }

    // The pack's stop at a name it refuses, as the pack tells it.
    static std::string refusal(const host::IoError& error)
    {
        return error.path().empty() ? std::string(error.what()) : error.path() + ": " + error.what();
    }

    void packStops(const std::string& message)
    {
        VerifyFinding f = finding(Kind::PackStops);
        f.message = message;
        report(f);
    }

    // A problem of the folder's tree that stops the pack before it writes.
    void packStops(const PackProblem& problem)
    {
        VerifyFinding f = finding(Kind::PackStops);
        f.message = problemText(problem, false);
        f.problem = problem;
        report(f);
    }

    // Reads the record's data to their end, as unpacking copies them: what
    // was read ahead, then the rest in pieces. A short read is damage,
    // reported here, which ends the walk.
    Result readThrough(host::File& container, WalkedRecord& record, std::span<char> buffer)
    {
        std::uint64_t left = record.size - record.reader.takeData(record.size).size();
        const std::uint64_t dataEnd = record.offset + fir_layout::kRecordSize + record.size;
        while (left > 0) {
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (container.read(buffer.data(), piece) < piece) {
                damaged(messages::kReadError, record.offset, {});
                return Result::failed(messages::kReadError);
            }
            left -= piece;
            if (feedback_.progress) feedback_.progress(dataEnd - left);
            if (feedback_.shouldStop()) return Result::interrupted();
        }
        return Result::done();
    }

    enum class Comparison { Same, DataDiffer, RecordDiffers, Ended };

    // What differs between the stored record `match` and the `expected` one
    // of a member of `size` bytes read from `member`, the row `row` (none for
    // the signature). Ended: damage or a stop ends the work here.
    Comparison compareMember(WindowReader& stored, const Stored& match, const FirEntryHeader& expected,
                             host::File* member, const std::string& row, std::uint64_t size,
                             std::span<char> memberBuffer)
    {
        const std::span<const char> record = stored.view(match.offset, fir_layout::kRecordSize);
        if (record.size() < fir_layout::kRecordSize) {
            damaged(messages::kReadError, match.offset, host::shownStoredName(match.name));
            return Comparison::Ended;
        }
        const bool sameRecord = std::memcmp(record.data(), expected.data(), fir_layout::kRecordSize) == 0;
        if (match.size != size) return Comparison::DataDiffer;
        std::uint64_t done = 0;
        const std::uint64_t dataOffset = match.offset + fir_layout::kRecordSize;
        while (done < size) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, memberBuffer.size()));
            const std::span<const char> piece = stored.view(dataOffset + done, want);
            if (piece.empty()) {
                damaged(messages::kReadError, match.offset, host::shownStoredName(match.name));
                return Comparison::Ended;
            }
            if (member->read(memberBuffer.data(), piece.size()) < piece.size()) {
                // The file shrank since it was opened: the pack would stop.
                packStops(messages::fileChanged(row));
                return Comparison::Ended;
            }
            if (std::memcmp(piece.data(), memberBuffer.data(), piece.size()) != 0) return Comparison::DataDiffer;
            done += piece.size();
            if (feedback_.progress) feedback_.progress(dataOffset + done);
            if (feedback_.shouldStop()) {
                interrupted_ = true;
                return Comparison::Ended;
            }
        }
        return sameRecord ? Comparison::Same : Comparison::RecordDiffers;
    }

    const Feedback& feedback_;
    const VerifyFindings& findings_;
    StoredIndex index_;
    std::optional<RecordChecks> checks_;
    VerifySummary summary_;
    bool interrupted_ = false;
};

// Runs `work` as ioErrorsAsResult does; whatever ends it, what the checks
// of the records walked found is told first, as a walk that checked each
// record in its turn had told it.
template <typename Work>
Result checkedToTheEnd(const Work& work, Verifier& verifier)
{
    return ioErrorsAsResult([&] {
        try {
            return work();
        } catch (...) {
            verifier.finishChecks();
            throw;
        }
    });
}

} // namespace

VerifySummary verifyContainer(const std::string& containerPath, const Feedback& feedback,
                              const VerifyFindings& findings)
{
    Verifier verifier(feedback, findings);
    Result result = checkedToTheEnd([&] {
        const auto container = host::openForReading(containerPath);
        Result walked = verifier.walkContainer(*container, true);
        container->close();
        return walked;
    }, verifier);
    return verifier.summary(std::move(result));
}

VerifySummary verifyAgainstFolder(const std::string& containerPath, const std::string& folder,
                                  const Feedback& feedback, const VerifyFindings& findings)
{
    Verifier verifier(feedback, findings);
    Result result = checkedToTheEnd([&] {
        const auto container = host::openForReading(containerPath);
        Result compared = verifier.walkContainer(*container, false);
        if (compared.outcome == Outcome::Done) compared = verifier.compareWithFolder(*container, containerPath, folder);
        container->close();
        return compared;
    }, verifier);
    return verifier.summary(std::move(result));
}

} // namespace dromlet
