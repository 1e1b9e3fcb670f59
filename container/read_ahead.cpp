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
// close(). The size is the one the file had when it was opened.
class HeldMember final : public host::File {
public:
    HeldMember(host::File& file, std::uint64_t size) : size_(size)
    {
        bytes_.resize(static_cast<std::size_t>(size));
        try {
            bytes_.resize(file.read(bytes_.data(), bytes_.size()));
        } catch (...) {
            readError_ = std::current_exception();
            return;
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
        const std::size_t piece = std::min(count, bytes_.size() - position_);
        if (piece > 0) std::memcpy(buffer, bytes_.data() + position_, piece);
        position_ += piece;
        return piece;
    }

    std::size_t write(const void*, std::size_t) override { return 0; }
    std::uint64_t size() override { return size_; }
    void seek(std::uint64_t offset) override
    {
        position_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
    }

    void close() override
    {
        const std::exception_ptr error = std::exchange(closeError_, nullptr);
        if (error) std::rethrow_exception(error);
    }

    std::size_t heldBytes() const { return bytes_.capacity(); }

private:
    std::uint64_t size_;
    std::vector<char> bytes_;
    std::size_t position_ = 0;
    std::exception_ptr readError_;
    std::exception_ptr closeError_;
};

} // namespace

MemberReadAhead::MemberReadAhead(host::SourceFolder& folder, int workers) : folder_(folder)
{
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
    const std::lock_guard lock(mutex_);
    return slots_.empty() || (!workers_.empty() && slots_.size() < kMaxQueued);
}

void MemberReadAhead::queue(std::string row)
{
    {
        const std::lock_guard lock(mutex_);
        slots_.emplace_back().row = std::move(row);
    }
    workToDo_.notify_one();
}

MemberReadAhead::Member MemberReadAhead::take()
{
    std::unique_lock lock(mutex_);
    if (workers_.empty()) {
        // No workers: the member is opened here and now.
        Member member{std::move(slots_.front().row), nullptr};
        slots_.pop_front();
        lock.unlock();
        member.file = folder_.openForReading(member.row);
        return member;
    }
    memberReady_.wait(lock, [this] { return slots_.front().ready; });
    Slot slot = std::move(slots_.front());
    slots_.pop_front();
    --nextToOpen_;
    heldBytes_ -= slot.heldBytes;
    if (slot.openAhead) --openAhead_;
    lock.unlock();
    workToDo_.notify_all();
    if (slot.openError) std::rethrow_exception(slot.openError);
    return Member{std::move(slot.row), std::move(slot.file)};
}

void MemberReadAhead::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        workToDo_.wait(lock, [this] {
            return stopping_ || (nextToOpen_ < slots_.size() && heldBytes_ < kMaxHeldBytes &&
                                 openAhead_ < kMaxOpenAhead);
        });
        if (stopping_) return;
        // References to a deque's elements outlive pushes and pops at its
        // ends, and this one is not popped before it is ready.
        Slot& slot = slots_[nextToOpen_++];
        const std::string row = slot.row;
        lock.unlock();
        Slot prepared;
        prepare(prepared, row);
        lock.lock();
        slot.file = std::move(prepared.file);
        slot.openError = prepared.openError;
        slot.heldBytes = prepared.heldBytes;
        slot.openAhead = prepared.openAhead;
        slot.ready = true;
        heldBytes_ += slot.heldBytes;
        if (slot.openAhead) ++openAhead_;
        memberReady_.notify_one();
    }
}

void MemberReadAhead::prepare(Slot& slot, const std::string& row)
{
    try {
        std::unique_ptr<host::File> file = folder_.openForReading(row);
        const std::uint64_t size = file->size();
        if (size > kReadWholeSize) {
            slot.file = std::move(file);
            slot.openAhead = true;
            return;
        }
        auto held = std::make_unique<HeldMember>(*file, size);
        slot.heldBytes = held->heldBytes();
        slot.file = std::move(held);
    } catch (...) {
        slot.openError = std::current_exception();
    }
}

} // namespace dromlet
