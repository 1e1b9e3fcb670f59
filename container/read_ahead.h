#pragma once

// The members of a pack, opened ahead of the writer by worker threads: each
// member's file is opened inside the pack folder and, when small, read whole
// and closed, so that the writer finds it ready when it gets there. The
// writer takes the members in the order they were queued, each as the open
// it would have done itself gives it: its file, or the error that open
// threw, thrown again when the writer takes it. What a worker read stands in
// for the file and gives the same bytes, the same short read at its end and
// the same read or close error, each at the call that would have met it, and
// the version the file had once those bytes were read.
//
// Memory stays bounded: at most kMaxQueued members are queued, the bytes
// read ahead go to kHeldBlocks blocks of kReadWholeSize bytes allocated once
// (one for each member read ahead, whose pages are touched only as far as
// it fills them), and about kMaxOpenAhead larger members wait opened. What
// was read ahead for members the writer never takes is dropped with the
// object.
//
// Everything but the workers' opens and reads happens on the thread that
// owns the object: the workers never see the list, the feedback or the stop
// request.

#include "host/file_system.h"
#include "host/source_folder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dromlet {

class MemberReadAhead {
public:
    // A member up to this size is read whole by a worker; a larger one is
    // opened and left for the writer to copy.
    static constexpr std::uint64_t kReadWholeSize = 64 * 1024;
    static constexpr std::size_t kHeldBlocks = 64;
    static constexpr std::size_t kMaxQueued = 1024;
    static constexpr std::size_t kMaxOpenAhead = 8;
    // A worker takes this many members at a time, and hands them over
    // together: fewer turns of the lock they share with the writer.
    static constexpr std::size_t kBatch = 8;

    // Starts `workers` worker threads (fewer when the system gives fewer;
    // with none, take() opens each member itself, as the writer always did).
    MemberReadAhead(host::SourceFolder& folder, int workers);
    // Stops the workers, waits for them and drops what was read ahead.
    ~MemberReadAhead();
    MemberReadAhead(const MemberReadAhead&) = delete;
    MemberReadAhead& operator=(const MemberReadAhead&) = delete;

    // Whether another member should be queued now: always when none is
    // queued. Once the queue is full, it is filled again when half of it was
    // taken.
    bool wantsMore();

    // Queues the member at `row` (a row of the folder). The workers see it
    // at the next take().
    void queue(std::string row);

    // The member queued first and not yet taken, opened, with its row; what
    // its open threw is thrown here. The file that take() gave before must
    // no longer be read: what it held may go to another member.
    struct Member {
        std::string row;
        std::unique_ptr<host::File> file;
    };
    Member take();

private:
    struct Slot {
        std::string row;
        bool ready = false;
        bool openAhead = false;       // a larger member, opened but not read
        int block = -1;               // the block holding what was read of it
        std::unique_ptr<host::File> file;
        std::exception_ptr openError;
    };

    void work();
    void prepare(Slot& slot, const std::string& row, int block) const;
    bool workersMayGoOn() const;

    host::SourceFolder& folder_;
    // Member n of the queue is in ring_[n % kMaxQueued]. A worker touches a
    // member's slot only from when it takes it (below shown_) to when it
    // hands it back ready; the writer fills slots from shown_ on and empties
    // the ones handed back.
    std::vector<Slot> ring_;
    std::uint64_t queued_ = 0;   // the writer's own
    std::uint64_t taken_ = 0;    // the writer's own
    bool refilling_ = true;      // the writer's own
    int lastBlock_ = -1;         // the writer's own: the block of the member taken last
    std::unique_ptr<char[]> blocks_;

    std::mutex mutex_;
    std::condition_variable workToDo_;
    std::condition_variable memberReady_;
    // Under mutex_:
    std::uint64_t shown_ = 0;       // members the workers may take
    std::uint64_t nextToOpen_ = 0;  // the first member no worker took
    std::vector<int> freeBlocks_;
    std::size_t openAhead_ = 0;
    int idleWorkers_ = 0;
    bool writerWaiting_ = false;
    bool stopping_ = false;

    std::vector<std::thread> workers_;
};

} // namespace dromlet
