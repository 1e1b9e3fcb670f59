#include "container/unpack.h"

#include "container/data_copy.h"
#include "container/io_boundary.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/record_walk.h"
#include "container/workers.h"
#include "container/write_behind.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/path_safety.h"
#include "host/path_syntax.h"
#include "host/target_look.h"

#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dromlet {
namespace {

// The landing keys of the members handed to the workers and not yet named,
// and of the folders on their way: a member whose own key is among them
// (the same file written twice, or a file where an earlier member's folder
// is to be) waits until they have their names, so that making its file looks
// at what the one-thread order would show it.
class PendingNames {
public:
    bool holds(const std::string& key) const { return counts_.contains(key); }
    void add(const std::string& key)
    {
        forEachStep(key, [&](std::string_view step) { ++counts_[std::string(step)]; });
    }
    void remove(const std::string& key)
    {
        forEachStep(key, [&](std::string_view step) {
            const auto it = counts_.find(std::string(step));
            if (it != counts_.end() && --it->second == 0) counts_.erase(it);
        });
    }

private:
    // The key itself and the key of each folder on its way ("a", "a/b" for
    // "a/b/c").
    template <typename Visit>
    static void forEachStep(const std::string& key, Visit&& visit)
    {
        for (std::size_t at = key.find('/'); at != std::string::npos; at = key.find('/', at + 1))
            visit(std::string_view(key).substr(0, at));
        visit(key);
    }

    std::unordered_map<std::string, int> counts_;
};

class Unpacker {
public:
    Unpacker(const std::string& folder, const Feedback& feedback, const MemberChoice& chosen,
             const TargetsLook& look)
        : folder_(folder), feedback_(feedback), chosen_(chosen), look_(look), workers_(unpackWorkerThreads())
    {
    }

    // The unpack, its names on the disk when it is done (those of a stop or
    // a failure too, as far as they go).
    Result run(const std::string& containerPath)
    {
        Result result;
        try {
            result = unpack(containerPath);
        } catch (...) {
            flushNamesQuietly();
            throw;
        }
        if (result.outcome != Outcome::Done) {
            flushNamesQuietly();
            return result;
        }
        if (destination_) destination_->flushNames();
        return result;
    }

private:
    // The names given so far go to the disk where they can; the way the
    // unpack ended stays what it says.
    void flushNamesQuietly() noexcept
    {
        try {
            if (destination_) destination_->flushNames();
        } catch (...) {
        }
    }

    Result unpack(const std::string& containerPath)
    {
        container_ = host::openForReading(containerPath);
        const std::uint64_t length = container_->size();
        if (feedback_.total) feedback_.total(length);

        WalkEnd end;
        try {
            end = walkRecords(*container_, buffer_, feedback_.stopRequested,
                              [&](WalkedRecord& record) { return visit(record); });
        } catch (const host::IoError&) {
            // A read of the container that failed: the members handed over
            // before it take their names first, as one thread had named them
            // before it read on. A failure in a member's own turn is that
            // member's outcome already.
            if (!inTurn_) {
                if (Result pending = takeAll(); pending.outcome != Outcome::Done) return pending;
            }
            throw;
        }
        // The members written ahead come before damage that ended the walk,
        // and before its end: a failure of theirs, or a stop while they are
        // named, is the outcome. A stop between records drops them, as does
        // the first member that could not be named.
        if (end.damaged || end.result.outcome == Outcome::Done) {
            if (Result pending = takeAll(); pending.outcome != Outcome::Done) return pending;
        }
        if (end.damaged) {
            Result damage = end.result;
            damage.damaged = true;
            damage.offset = end.offset;
            damage.member = end.name;
            return damage;
        }
        if (end.result.outcome != Outcome::Done) return end.result;
        container_->close();
        if (feedback_.progress) feedback_.progress(length);
        if (!feedback_.commitAllowed()) return Result::interrupted();
        return Result::done(messages::kUnpacked);
    }

    Result visit(WalkedRecord& record)
    {
        // Every record makes a file, an empty member an empty one, except the
        // signature.
        if (!recordMakesFile(record.header)) return Result::done();
        // The name as it was written: a name holding a byte its code page
        // does not define is refused, named by its bytes.
        const std::optional<std::string> read = host::readStoredName(record.header.fileNameText());
        const std::string name = read ? *read : host::shownStoredName(record.header.fileNameText());
        // Chosen or not by the look before.
        if (chosen_ && look_.notChosen.contains(record.offset)) return Result::done();
        if (!look_.kept.empty() && look_.kept.contains(host::hostLandingKey(name))) {
            if (feedback_.kept) feedback_.kept(name, folder_ + host::folderSeparator() + name);
            return Result::done();
        }
        if (!read || host::relativeNameRefusal(name, host::hostNameRules())) {
            if (Result pending = takeAll(); pending.outcome != Outcome::Done) return pending;
            return Result::failed(
                host::IoError(host::kErrPathNotFound).concerning(folder_ + host::folderSeparator() + name));
        }
        record.dataTaken = true;
        const std::span<const char> readAhead = record.reader.takeData(record.size);
        // The first member that makes a file makes the folder: written here,
        // as is a member too large to wait in memory.
        if (destination_ && workers_ > 0 && record.size <= WriteBehind::kLargestMember) {
            if (std::optional<Result> handed = handOver(record, name, readAhead)) return *handed;
        }
        if (Result pending = takeAll(); pending.outcome != Outcome::Done) return pending;
        return writeHere(record, name, readAhead);
    }

    // Hands the member over to a worker, with its data: Done, or how the
    // unpack ends; nothing when it is to be written here after all.
    std::optional<Result> handOver(WalkedRecord& record, const std::string& name, std::span<const char> readAhead)
    {
        std::string key = host::hostLandingKey(name);
        if (pending_.holds(key)) {
            if (Result pending = takeAll(); pending.outcome != Outcome::Done) return pending;
        }
        if (!writeBehind_) {
            // Where the process may hold too few files open for members to
            // wait, the calling thread writes them all.
            const std::size_t waiting = WriteBehind::membersThatMayWait(workers_);
            if (waiting == 0) {
                workers_ = 0;
                return std::nullopt;
            }
            writeBehind_.emplace(*destination_, workers_, waiting);
            if (look_.containerTime) writeBehind_->setModificationTime(*look_.containerTime);
            if (!writeBehind_->running()) {
                writeBehind_.reset();
                workers_ = 0;
                return std::nullopt;
            }
        }
        const auto size = static_cast<std::size_t>(record.size);
        while (!writeBehind_->fits(size)) {
            if (Result taken = takeOldest(); taken.outcome != Outcome::Done) return taken;
        }
        const std::span<char> data = writeBehind_->place(size);
        std::copy(readAhead.begin(), readAhead.end(), data.begin());
        const std::uint64_t rest = size - readAhead.size();
        if (rest > 0 && container_->read(data.data() + readAhead.size(), rest) < rest) {
            // Written here, where the read fails as it would have, in its
            // turn.
            container_->seek(record.offset + fir_layout::kRecordSize + readAhead.size());
            return std::nullopt;
        }
        writeBehind_->handOver(name, record.offset + fir_layout::kRecordSize + size);
        pending_.add(key);
        pendingKeys_.push_back(std::move(key));
        // Those done already are named now, so that names come as soon as
        // their turn; where each file is flushed before it is named, they
        // wait until the write-behind is full, so that they are flushed
        // together.
        while (!host::durableWrites() && writeBehind_->pending() > 0 && writeBehind_->oldestReady()) {
            if (Result taken = takeOldest(); taken.outcome != Outcome::Done) return taken;
        }
        return Result::done();
    }

    // Names every member handed over, in order: Done, or how the first that
    // could not be named ends the unpack.
    Result takeAll()
    {
        while (writeBehind_ && writeBehind_->pending() > 0) {
            if (Result taken = takeOldest(); taken.outcome != Outcome::Done) return taken;
        }
        return Result::done();
    }

    // Gives the oldest member handed over its name, with what the one-thread
    // order tells and asks around it.
    Result takeOldest()
    {
        WriteBehind::Member member = writeBehind_->takeOldest();
        pending_.remove(pendingKeys_.front());
        pendingKeys_.pop_front();
        // Asked between records, and once the member is told.
        if (feedback_.shouldStop()) return Result::interrupted();
        if (feedback_.member) feedback_.member(member.name, member.size);
        if (feedback_.shouldStop()) return Result::interrupted();
        inTurn_ = true;
        if (member.error || member.shortWrite || !member.file) {
            // A folder on the way was missing, or the worker failed: the
            // member is written again here, in its turn, where it meets what
            // one thread would have met (the earlier members named, a link an
            // earlier member replaced, the space its dropped file took), and
            // the folders it needs are made. The members waiting for a folder
            // are tried again.
            member.file.reset();
            member.file = destination_->createReplacement(member.name);
            writeBehind_->foldersMade();
            if (member.file->file().write(member.data.data(), member.data.size()) < member.data.size())
                return Result::writeFailed(folder_ + host::folderSeparator() + member.name);
            if (look_.containerTime) host::setModificationTime(member.file->file(), *look_.containerTime);
        }
        if (member.size > 0) {
            if (feedback_.progress) feedback_.progress(member.tag);
            if (feedback_.shouldStop()) return Result::interrupted();
        }
        // Its data go to the disk with those of the members written after it
        // (one flush for all), then it takes its name: a failed flush is met
        // by each member in its own turn, as its commit flushes again.
        writeBehind_->flushWithDone(member);
        if (!feedback_.commitAllowed()) return Result::interrupted();
        member.file->commit();
        inTurn_ = false;
        return named(member.name);
    }

    // The member, written whole, has its name.
    Result named(const std::string& name)
    {
        if (feedback_.writtenTwice && !written_.insert(host::hostLandingKey(name)).second)
            feedback_.writtenTwice(name);
        if (feedback_.unpacked) feedback_.unpacked(name);
        return Result::done();
    }

    // Writes the member on this thread, its data read ahead first.
    Result writeHere(WalkedRecord& record, const std::string& name, std::span<const char> readAhead)
    {
        if (feedback_.member) feedback_.member(name, record.size);
        // What the front end was told may have stopped the work (fir's
        // output failing): not even an empty member is written then.
        if (feedback_.shouldStop()) return Result::interrupted();

        // The member goes to a temporary file first: a failure below leaves
        // the earlier file of that name as it was.
        if (!destination_) destination_ = host::openOrMakeFolder(folder_);
        const auto output = destination_->createReplacement(name);
        // The progress counts the container's bytes: a member's data are done
        // up to where its record lies, plus what was written of them.
        const std::uint64_t dataOffset = record.offset + fir_layout::kRecordSize;
        const auto progress = [&](std::uint64_t bytes) {
            if (feedback_.progress) feedback_.progress(dataOffset + readAhead.size() + bytes);
            return !feedback_.shouldStop();
        };
        if (output->file().write(readAhead.data(), readAhead.size()) < readAhead.size())
            return Result::writeFailed(folder_ + host::folderSeparator() + name);
        if (!readAhead.empty() && !progress(0)) return Result::interrupted();
        switch (copyData(*container_, output->file(), record.size - readAhead.size(), buffer_, progress)) {
        case CopyResult::ShortRead: return Result::failed(messages::kReadError);
        case CopyResult::ShortWrite: return Result::writeFailed(folder_ + host::folderSeparator() + name);
        case CopyResult::Interrupted: return Result::interrupted();
        case CopyResult::Complete: break;
        }
        if (look_.containerTime) host::setModificationTime(output->file(), *look_.containerTime);
        if (!feedback_.commitAllowed()) return Result::interrupted();
        output->commit();
        return named(name);
    }

    const std::string& folder_;
    const Feedback& feedback_;
    const MemberChoice& chosen_;
    const TargetsLook& look_;
    int workers_;
    std::unique_ptr<host::File> container_;
    // Opened, and made with its parents when missing, at the first member
    // that makes a file, so that a container without one unpacks anywhere
    // and makes nothing; every member's path is then taken inside it, never
    // through a link, its missing folders made on the way.
    std::unique_ptr<host::Folder> destination_;
    // One buffer for the reading ahead and for copying: a member's data are
    // copied from the file only once what was read ahead of them is used up.
    CopyBuffer buffer_{kCopyBufferSize};
    // The files written so far, by this host's comparison of names; kept only
    // when someone asks for the members written twice.
    std::unordered_set<std::string> written_;
    // Small members written on worker threads while the container is read
    // on; started at the second member that makes a file. Ends, its files
    // not named dropped, before the folder it writes in.
    std::optional<WriteBehind> writeBehind_;
    PendingNames pending_;
    std::deque<std::string> pendingKeys_;
    // A member handed over is being given its name: what is thrown then is
    // its own failure.
    bool inTurn_ = false;
};

} // namespace

Result UnpackFile(const std::string& container, const std::string& folder, const Feedback& feedback,
                  const MemberChoice& chosen, ExistingFiles existing)
{
    // What can be known before the first byte stops the unpack then.
    const TargetsLook look = lookAtTargets(container, folder, existing, chosen, feedback.stopRequested);
    if (look.result.outcome != Outcome::Done) return look.result;
    return ioErrorsAsResult([&] { return Unpacker(folder, feedback, chosen, look).run(container); });
}

} // namespace dromlet
