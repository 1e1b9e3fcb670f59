#pragma once

// The members of a pack, opened ahead of the writer by worker threads: each
// member's file is opened inside the pack folder and, when small, read whole
// and closed, so that the writer finds it ready when it gets there. The
// writer takes the members in the order they were queued, each as the open
// it would have done itself gives it: its file, or the error that open
// threw, thrown again when the writer takes it. What a worker read stands in
// for the file and gives the same bytes, the same short read at its end and
// the same read or close error, each at the call that would have met it.
//
// Memory stays bounded: at most kMaxQueued members are queued, members whose
// bytes are held in memory hold about kMaxHeldBytes together, and at most
// kMaxOpenAhead larger members wait opened. What was read ahead for members
// the writer never takes is dropped with the object.
//
// Everything but the workers' opens and reads happens on the thread that
// owns the object: the workers never see the list, the feedback or the stop
// request.

#include "host/file_system.h"
#include "host/source_folder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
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
    static constexpr std::uint64_t kReadWholeSize = 256 * 1024;
    static constexpr std::size_t kMaxHeldBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxQueued = 1024;
    static constexpr std::size_t kMaxOpenAhead = 8;

    // Starts `workers` worker threads (fewer when the system gives fewer;
    // with none, take() opens each member itself, as the writer always did).
    MemberReadAhead(host::SourceFolder& folder, int workers);
    // Stops the workers, waits for them and drops what was read ahead.
    ~MemberReadAhead();
    MemberReadAhead(const MemberReadAhead&) = delete;
    MemberReadAhead& operator=(const MemberReadAhead&) = delete;

    // Whether another member may be queued: always when none is.
    bool wantsMore();

    // Queues the member at `row` (a row of the folder).
    void queue(std::string row);

    // The member queued first and not yet taken, opened, with its row; what
    // its open threw is thrown here.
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
        std::size_t heldBytes = 0;    // bytes of it held in memory
        std::unique_ptr<host::File> file;
        std::exception_ptr openError;
    };

    void work();
    void prepare(Slot& slot, const std::string& row);

    host::SourceFolder& folder_;
    std::mutex mutex_;
    std::condition_variable workToDo_;
    std::condition_variable memberReady_;
    std::deque<Slot> slots_;         // queue order; the front is the writer's next
    std::size_t nextToOpen_ = 0;     // index in slots_ of the first member no worker took
    std::size_t heldBytes_ = 0;
    std::size_t openAhead_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace dromlet
