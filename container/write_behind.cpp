#include "container/write_behind.h"

#include <algorithm>
#include <system_error>

namespace dromlet {
namespace {

// What members wait in, their data and their files: the data of as many 4 KiB
// members as fill 8 MiB; their open files are counted against the process's
// limit (membersThatMayWait). Where each file is flushed before it takes its
// name, those done are flushed together when the oldest comes to be named:
// the more wait, the fewer flushes (each of which costs the disk about as
// much whatever it holds).
constexpr std::size_t kArenaSize = std::size_t{8} << 20;
// The open files kept for everything but the waiting members: the
// container, the destination, a large member written on the calling thread
// and the folders on its way, those the workers open on the way to theirs.
constexpr std::uint64_t kFilesKept = 16;
constexpr std::uint64_t kFilesKeptPerWorker = 4;
// Fewer waiting members than this are not worth a worker.
constexpr std::size_t kFewestMembers = 4;
// An idle worker is woken once this many members wait for one, or when the
// calling thread has to wait itself: each wakes for a few members rather than
// for every one, which on a busy machine costs less than the members' files.
constexpr std::uint64_t kWakeBatch = 8;

} // namespace

std::size_t WriteBehind::membersThatMayWait(int workers)
{
    const std::uint64_t kept = kFilesKept + kFilesKeptPerWorker * static_cast<std::uint64_t>(workers);
    host::allowOpenFiles(kept + 2 * kMostMembers);
    const std::optional<std::uint64_t> left = host::filesLeftToOpen();
    if (!left) return kMostMembers;
    const std::uint64_t members = *left > kept ? (*left - kept) / 2 : 0;
    if (members < kFewestMembers) return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(members, kMostMembers));
}

WriteBehind::WriteBehind(host::Folder& destination, int workers, std::size_t members)
    : destination_(destination), arena_(std::make_unique_for_overwrite<char[]>(kArenaSize)),
      slots_(std::max<std::size_t>(members, 1))
{
    static_assert(kLargestMember <= kArenaSize);
    try {
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // The threads started are enough; with none, running() says so.
    }
}

WriteBehind::~WriteBehind()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    // The files not taken go with their slots, here: their temporary files
    // are removed.
}

bool WriteBehind::fits(std::size_t size) const
{
    if (pending() >= slots_.size()) return false;
    const std::uint64_t at = placeFor(size);
    const std::uint64_t oldest = pending() > 0 ? slots_[taken_ % slots_.size()].begin : at;
    return at + size - oldest <= kArenaSize;
}

std::span<char> WriteBehind::place(std::size_t size)
{
    placed_ = placeFor(size);
    placedSize_ = size;
    return {arena_.get() + placed_ % kArenaSize, size};
}

std::uint64_t WriteBehind::placeFor(std::size_t size) const
{
    // Right after the newest member's data, or at the start of the arena when
    // they would not fit before its end: a member's data are never split.
    std::uint64_t at = end_;
    if (at % kArenaSize + size > kArenaSize) at += kArenaSize - at % kArenaSize;
    return at;
}

void WriteBehind::handOver(std::string name, std::uint64_t tag)
{
    end_ = placed_ + placedSize_;
    bool idle = false;
    {
        const std::lock_guard lock(mutex_);
        Slot& next = slot(handed_);
        next.member = Member{};
        next.member.name = std::move(name);
        next.member.tag = tag;
        next.member.size = placedSize_;
        next.member.data = {arena_.get() + placed_ % kArenaSize, placedSize_};
        next.begin = placed_;
        next.state = State::Queued;
        ++handed_;
        idle = idleWorkers_ > 0 && handed_ - started_ >= kWakeBatch;
    }
    if (idle) workReady_.notify_one();
}

void WriteBehind::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!stopping_ && again_.empty() && started_ == handed_) {
            ++idleWorkers_;
            workReady_.wait(lock);
            --idleWorkers_;
        }
        if (stopping_) return;
        std::uint64_t index = 0;
        if (!again_.empty()) {
            index = again_.front();
            again_.pop_front();
        } else {
            index = started_++;
        }
        Slot& job = slot(index);
        job.state = State::Working;
        const Member& member = job.member;
        lock.unlock();

        std::unique_ptr<host::Replacement> file;
        std::exception_ptr error;
        bool shortWrite = false;
        try {
            file = destination_.createReplacementInExistingFolders(member.name);
            if (file && file->file().write(member.data.data(), member.data.size()) < member.data.size())
                shortWrite = true;
            if (file && !shortWrite && modified_) host::setModificationTime(file->file(), *modified_);
        } catch (...) {
            error = std::current_exception();
            file.reset();
        }

        lock.lock();
        job.member.file = std::move(file);
        job.member.error = error;
        job.member.shortWrite = shortWrite;
        job.state = job.member.file || error ? State::Done : State::FolderMissing;
        if (takerWaiting_ && index == taken_) memberDone_.notify_one();
    }
}

bool WriteBehind::oldestReady()
{
    const std::lock_guard lock(mutex_);
    const State state = slot(taken_).state;
    return state == State::Done || state == State::FolderMissing;
}

WriteBehind::Member WriteBehind::takeOldest()
{
    std::unique_lock lock(mutex_);
    Slot& oldest = slot(taken_);
    const auto ready = [&] { return oldest.state == State::Done || oldest.state == State::FolderMissing; };
    if (!ready()) {
        // The members not started yet go to the workers now.
        if (idleWorkers_ > 0 && (started_ < handed_ || !again_.empty())) workReady_.notify_all();
        takerWaiting_ = true;
        memberDone_.wait(lock, ready);
        takerWaiting_ = false;
    }
    ++taken_;
    return std::move(oldest.member);
}

void WriteBehind::flushWithDone(Member& oldest)
{
    // Those after a member flushed already wait for the next that is not,
    // so that as many go together as can.
    if (!oldest.file || oldest.file->flushed()) return;
    std::vector<host::Replacement*> files{oldest.file.get()};
    {
        // The files of done members are the calling thread's until taken:
        // no worker touches them.
        const std::lock_guard lock(mutex_);
        for (std::uint64_t index = taken_; index < handed_; ++index) {
            Slot& next = slot(index);
            if (next.state != State::Done) break;
            if (next.member.file && !next.member.shortWrite) files.push_back(next.member.file.get());
        }
    }
    host::flushTogether(files);
}

void WriteBehind::foldersMade()
{
    bool queued = false;
    {
        const std::lock_guard lock(mutex_);
        for (std::uint64_t index = taken_; index < handed_; ++index) {
            if (slot(index).state != State::FolderMissing) continue;
            slot(index).state = State::Queued;
            again_.push_back(index);
            queued = true;
        }
    }
    if (queued) workReady_.notify_all();
}

} // namespace dromlet
