#include "container/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace dromlet {
namespace {

// A small member read whole by a worker, standing in for its file: its reads
// give the bytes the file gave, up to where the file ended, and the error
// its read threw, if any, comes again from read(); one its close threw, from
// close(). The size and opened version are the ones the file had when it was
// opened; its version is the one the file had once its bytes were read (an
// error asking for it comes again from version()).
class HeldMember final : public host::File {
public:
    // `block` holds at least the opened size's bytes.
    HeldMember(host::File& file, char* block) : opened_(file.openedVersion()), bytes_(block)
    {
        try {
            length_ = file.read(bytes_, static_cast<std::size_t>(opened_.size));
        } catch (...) {
            readError_ = std::current_exception();
            return;
        }
        try {
            read_ = file.version();
        } catch (...) {
            versionError_ = std::current_exception();
        }
        try {
            file.close();
        } catch (...) {
            closeError_ = std::current_exception();
        }
    }

    std::size_t read(void* buffer, std::size_t count) override
    {
        if (readError_) std::rethrow_exception(readError_);
        const std::size_t piece = std::min(count, length_ - position_);
        if (piece > 0) std::memcpy(buffer, bytes_ + position_, piece);
        position_ += piece;
        return piece;
    }

    std::size_t write(const void*, std::size_t) override { return 0; }
    std::uint64_t size() override { return opened_.size; }
    host::FileVersion openedVersion() override { return opened_; }
    host::FileVersion version() override
    {
        if (versionError_) std::rethrow_exception(versionError_);
        return read_;
    }
    void seek(std::uint64_t offset) override
    {
        position_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, length_));
    }

    void close() override
    {
        const std::exception_ptr error = std::exchange(closeError_, nullptr);
        if (error) std::rethrow_exception(error);
    }

private:
    host::FileVersion opened_;
    host::FileVersion read_;
    char* bytes_;
    std::size_t length_ = 0;
    std::size_t position_ = 0;
    std::exception_ptr readError_;
    std::exception_ptr versionError_;
    std::exception_ptr closeError_;
};

} // namespace

MemberReadAhead::MemberReadAhead(host::SourceFolder& folder, int workers) : folder_(folder)
{
    if (workers <= 0) return;
    ring_.resize(kMaxQueued);
    blocks_ = std::make_unique_for_overwrite<char[]>(kHeldBlocks * kReadWholeSize);
    for (int block = static_cast<int>(kHeldBlocks) - 1; block >= 0; --block) freeBlocks_.push_back(block);
    for (int i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // The system gives no more threads: the ones started do the work
            // (with none, the writer opens each member itself).
            break;
        }
    }
}

MemberReadAhead::~MemberReadAhead()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workToDo_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

bool MemberReadAhead::wantsMore()
{
    const std::uint64_t waiting = queued_ - taken_;
    if (waiting == 0) return true;
    if (workers_.empty()) return false;
    if (waiting >= kMaxQueued) refilling_ = false;
    else if (waiting <= kMaxQueued / 2) refilling_ = true;
    return refilling_;
}

void MemberReadAhead::queue(std::string row)
{
    if (workers_.empty()) {
        // One at a time, opened by take().
        if (ring_.empty()) ring_.resize(1);
        ring_[0].row = std::move(row);
    } else {
        ring_[queued_ % kMaxQueued].row = std::move(row);
    }
    ++queued_;
}

// Whether a worker waiting should be woken: there is a member to take and
// room for what it reads, half the blocks at least, so that workers wake to
// take many members rather than one at a time.
bool MemberReadAhead::workersMayGoOn() const
{
    return idleWorkers_ > 0 && nextToOpen_ < shown_ && freeBlocks_.size() >= kHeldBlocks / 2 &&
           openAhead_ < kMaxOpenAhead;
}

MemberReadAhead::Member MemberReadAhead::take()
{
    if (workers_.empty()) {
        // No workers: the member is opened here and now.
        ++taken_;
        Member member{std::move(ring_[0].row), nullptr};
        member.file = folder_.openForReading(member.row);
        return member;
    }
    Slot& slot = ring_[taken_ % kMaxQueued];
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        shown_ = queued_;
        if (!slot.ready) {
            if (workersMayGoOn()) workToDo_.notify_all();
            writerWaiting_ = true;
            memberReady_.wait(lock, [&] { return slot.ready; });
            writerWaiting_ = false;
        }
        slot.ready = false;
        // The member taken before is done with.
        if (lastBlock_ >= 0) freeBlocks_.push_back(lastBlock_);
        lastBlock_ = std::exchange(slot.block, -1);
        if (slot.openAhead) --openAhead_;
        wake = workersMayGoOn();
    }
    if (wake) workToDo_.notify_all();
    ++taken_;
    Member member{std::move(slot.row), std::move(slot.file)};
    slot.openAhead = false;
    if (const std::exception_ptr error = std::exchange(slot.openError, nullptr)) std::rethrow_exception(error);
    return member;
}

void MemberReadAhead::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        workToDo_.wait(lock, [this] {
            return stopping_ || (nextToOpen_ < shown_ && !freeBlocks_.empty() && openAhead_ < kMaxOpenAhead);
        });
        --idleWorkers_;
        if (stopping_) return;
        while (!stopping_ && nextToOpen_ < shown_ && !freeBlocks_.empty() && openAhead_ < kMaxOpenAhead) {
            const std::uint64_t first = nextToOpen_;
            const std::uint64_t count = std::min<std::uint64_t>({kBatch, shown_ - first, freeBlocks_.size()});
            nextToOpen_ += count;
            std::string rows[kBatch];
            int blocks[kBatch];
            for (std::uint64_t n = 0; n < count; ++n) {
                rows[n] = ring_[(first + n) % kMaxQueued].row;
                blocks[n] = freeBlocks_.back();
                freeBlocks_.pop_back();
            }
            lock.unlock();
            // The slots are the workers' until handed back: prepared apart
            // from them, and moved in under the lock.
            Slot prepared[kBatch];
            for (std::uint64_t n = 0; n < count; ++n) prepare(prepared[n], rows[n], blocks[n]);
            lock.lock();
            for (std::uint64_t n = 0; n < count; ++n) {
                Slot& slot = ring_[(first + n) % kMaxQueued];
                slot.file = std::move(prepared[n].file);
                slot.openError = prepared[n].openError;
                slot.block = prepared[n].block;
                if (slot.block < 0) freeBlocks_.push_back(blocks[n]);
                slot.openAhead = prepared[n].openAhead;
                slot.ready = true;
                if (slot.openAhead) ++openAhead_;
            }
            if (writerWaiting_) memberReady_.notify_one();
        }
    }
}

void MemberReadAhead::prepare(Slot& slot, const std::string& row, int block) const
{
    try {
        std::unique_ptr<host::File> file = folder_.openForReading(row);
        if (file->openedVersion().size > kReadWholeSize) {
            slot.file = std::move(file);
            slot.openAhead = true;
            return;
        }
        slot.file = std::make_unique<HeldMember>(*file, blocks_.get() + static_cast<std::size_t>(block) * kReadWholeSize);
        slot.block = block;
    } catch (...) {
        slot.openError = std::current_exception();
    }
}

} // namespace dromlet
