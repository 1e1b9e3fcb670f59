#include "container/verify.h"

#include "container/data_copy.h"
#include "container/file_list.h"
#include "container/fir_entry_header.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/pack_records.h"
#include "container/io_boundary.h"
#include "container/record_walk.h"
#include "container/scan.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/source_folder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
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

// The files and folders that unpacking into an empty folder makes, by their
// landing keys (host/path_safety.h) under one comparison of names.
class Landing {
public:
    // The record whose file stands where the path `name` needs a folder, or
    // the first record whose path made a folder where `name` needs its file;
    // none when neither is there.
    template <typename KeyOf>
    std::optional<std::uint64_t> blocking(const std::string& name, const KeyOf& keyOf) const
    {
        if (const auto it = folders_.find(keyOf(name)); it != folders_.end()) return it->second;
        for (const std::string& folder : foldersOf(name, keyOf))
            if (const auto it = files_.find(folder); it != files_.end()) return it->second.offset;
        return std::nullopt;
    }

    // A record that wrote a file: where it is, and the name it wrote it as.
    struct Writer {
        std::uint64_t offset = 0;
        std::string name;
    };

    // Records the file of the record at `offset` and the folders on its way.
    // Returns the record that wrote that file before, if any.
    template <typename KeyOf>
    std::optional<Writer> land(const std::string& name, std::uint64_t offset, const KeyOf& keyOf)
    {
        for (std::string& folder : foldersOf(name, keyOf)) folders_.try_emplace(std::move(folder), offset);
        const auto [it, inserted] = files_.try_emplace(keyOf(name), Writer{offset, name});
        if (inserted) return std::nullopt;
        Writer earlier = std::move(it->second);
        it->second = {offset, name};
        return earlier;
    }

private:
    // The keys of the folders on the way to `name`'s file.
    template <typename KeyOf>
    static std::vector<std::string> foldersOf(const std::string& name, const KeyOf& keyOf)
    {
        std::vector<std::string> folders;
        for (std::size_t at = name.find_first_of("\\/"); at != std::string::npos;
             at = name.find_first_of("\\/", at + 1)) {
            std::string key = keyOf(std::string_view(name).substr(0, at));
            // Empty steps stay where they are: "\\a" is written as "a".
            if (!key.empty()) folders.push_back(std::move(key));
        }
        return folders;
    }

    std::unordered_map<std::string, Writer> files_;           // the record that last wrote each file
    std::unordered_map<std::string, std::uint64_t> folders_;  // the record that first made each folder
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
        std::vector<char> buffer(readData ? kCopyBufferSize : kRecordReadAhead);
        const std::uint64_t length = container.size();
        if (readData && feedback_.total) feedback_.total(length);
        const WalkEnd end = walkRecords(container, buffer, feedback_.stopRequested, [&](WalkedRecord& record) {
            const std::string stored = record.header.fileNameText();
            const bool makesFile = recordMakesFile(record.header);
            if (makesFile) checkName(stored, record.offset);
            if (!readData) {
                index_.add(stored, record.offset, record.size);
            } else {
                record.dataTaken = true;
                if (Result read = readThrough(container, record, buffer); read.outcome != Outcome::Done) return read;
            }
            if (makesFile) {
                ++summary_.members;
                summary_.bytes += record.size;
            }
            return Result::done();
        });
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
        if (Result scan = scanForPack(folderText, list, feedback_, scanned, problems); scan.outcome != Outcome::Done)
            return scan;
        if (feedback_.shouldStop()) return Result::interrupted();
        const auto folder = host::openSourceFolder(scanned);
        std::optional<PackRecords> records;
        records.emplace(*folder, containerPath, list);
        problems.insert(problems.end(), records->problems().begin(), records->problems().end());
        if (!problems.empty()) {
            for (const PackProblem& problem : problems) packStops(problem);
            return Result::done();
        }

        std::vector<char> containerBuffer(kCopyBufferSize / 2);
        std::vector<char> memberBuffer(kCopyBufferSize / 2);
        WindowReader stored(container, containerBuffer);
        if (feedback_.total) feedback_.total(container.size());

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
                const std::string name = list.row(row);
                rowName = name;
                member = folder->openForReading(name);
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
            const std::string name = host::shownStoredName(bytes);
            Stored* match = index_.match(bytes);
            if (!match) {
                report(finding(Kind::OnlyInFolder, name));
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
            case Comparison::DataDiffer: report(at(finding(Kind::Changed, name), match->offset)); break;
            case Comparison::RecordDiffers: report(at(finding(Kind::RecordDiffers, name), match->offset)); break;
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

private:
    void report(const VerifyFinding& f)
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

    // What unpacking makes of the member stored as `stored` into an empty
    // folder: a name holding a byte its code page does not define; a
    // refusal of the name it stands for, by every host's rules and then by Windows' (which are this
    // host's own on Windows); a stop where its path needs a folder in the
    // place of an earlier member's file, or its file the place of an earlier
    // member's folder; else its file, which an earlier member may have
    // written.
    void checkName(const std::string& stored, std::uint64_t offset)
    {
        const std::optional<std::string> read = host::readStoredName(stored);
        if (!read) {
            VerifyFinding f = at(finding(Kind::RefusedName, host::shownStoredName(stored)), offset);
            f.refusal = host::NameRefusal::UndefinedByte;
            report(f);
            return;
        }
        const std::string& name = *read;
        auto refusal = host::relativeNameRefusal(name, host::NameRules::Portable);
        const bool windowsOnly = !refusal;
        if (windowsOnly) refusal = host::relativeNameRefusal(name, host::NameRules::Windows);
        if (refusal) {
            VerifyFinding f = at(finding(Kind::RefusedName, name), offset);
            f.refusal = *refusal;
            f.windowsOnly = windowsOnly;
            report(f);
            // A name refused everywhere writes nothing; one only Windows
            // refuses is written here, where it may land on another's file.
            if (!windowsOnly || host::hostNameRules() == host::NameRules::Windows) return;
        }
        // Windows' comparison on every host, and on Windows the system's own
        // as well (the code page's letters). Elsewhere the host compares the
        // bytes, and names with the same bytes are alike for Windows too.
        const bool hereToo = host::hostNameRules() == host::NameRules::Windows;
        const auto windowsKey = [](std::string_view path) { return host::landingKey(path, host::NameRules::Windows); };
        const auto hostKey = [](std::string_view path) { return host::hostLandingKey(path); };
        std::optional<std::uint64_t> blocking = landed_.blocking(name, windowsKey);
        if (!blocking && hereToo) blocking = landedHere_.blocking(name, hostKey);
        if (blocking) {
            VerifyFinding f = at(finding(Kind::NeedsFolder, name), offset);
            f.earlierOffset = *blocking;
            report(f);
            return;
        }
        std::optional<Landing::Writer> earlier = landed_.land(name, offset, windowsKey);
        std::optional<Landing::Writer> here;
        if (hereToo) {
            here = landedHere_.land(name, offset, hostKey);
            if (here && (!earlier || here->offset > earlier->offset)) earlier = here;
        }
        if (!earlier) return;
        VerifyFinding f = at(finding(Kind::WrittenTwice, name), offset);
        f.earlierOffset = earlier->offset;
        if (earlier->name != name) f.earlierName = earlier->name;
        // Elsewhere than on Windows the host keeps two names apart that only
        // Windows takes as one.
        f.windowsOnly = hereToo ? !here : hostKey(name) != hostKey(earlier->name);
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
    // What the members unpacked so far made, by Windows' comparison of
    // names and, on Windows, by this host's own.
    Landing landed_;
    Landing landedHere_;
    VerifySummary summary_;
    bool interrupted_ = false;
};

} // namespace

VerifySummary verifyContainer(const std::string& containerPath, const Feedback& feedback,
                              const VerifyFindings& findings)
{
    Verifier verifier(feedback, findings);
    Result result = ioErrorsAsResult([&] {
        const auto container = host::openForReading(containerPath);
        Result walked = verifier.walkContainer(*container, true);
        container->close();
        return walked;
    });
    return verifier.summary(std::move(result));
}

VerifySummary verifyAgainstFolder(const std::string& containerPath, const std::string& folder,
                                  const Feedback& feedback, const VerifyFindings& findings)
{
    Verifier verifier(feedback, findings);
    Result result = ioErrorsAsResult([&] {
        const auto container = host::openForReading(containerPath);
        Result compared = verifier.walkContainer(*container, false);
        if (compared.outcome == Outcome::Done) compared = verifier.compareWithFolder(*container, containerPath, folder);
        container->close();
        return compared;
    });
    return verifier.summary(std::move(result));
}

} // namespace dromlet
