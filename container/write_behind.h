#pragma once

// Members written on worker threads while the unpacker reads on: the calling
// thread hands each small member over with its data, a worker makes its
// replacement file (no name yet) and writes the data into it, and the calling
// thread takes the members back in the order it handed them over, to give
// each file its name in that order. Nothing a worker does is seen under a
// member's name, nor as a folder: a member whose folder is missing is left
// for the calling thread to make in its turn. Feedback and the stop request
// stay with the calling thread.

#include "host/file_system.h"
#include "host/target_look.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <optional>
#include <vector>

namespace dromlet {

class WriteBehind {
public:
    // A member handed over, as its worker left it.
    struct Member {
        std::string name;
        std::uint64_t size = 0;
        // What the caller handed over with it, to know it by.
        std::uint64_t tag = 0;
        // Its data, valid until the next place().
        std::span<const char> data;
        // The file written, not named yet; none when the worker made none.
        std::unique_ptr<host::Replacement> file;
        // Why none was made: what its creation threw. With neither, a folder
        // on the way is missing.
        std::exception_ptr error;
        // The file was made, but the data did not all fit (a full disk).
        bool shortWrite = false;
    };

    // Members larger than this are never handed over.
    static constexpr std::size_t kLargestMember = std::size_t{256} << 10;

    // The most members that may wait at once, each with its open file.
    static constexpr std::size_t kMostMembers = 2048;

    // How many members may wait at once without the open files of the
    // members and of the folders they go to (two each, at most), with those
    // a member written on the calling thread needs, going past what the
    // process may hold open (host::filesLeftToOpen): at most kMostMembers,
    // and 0 where too few would be left to be worth a worker.
    static std::size_t membersThatMayWait(int workers);

    // Starts `workers` (at least 1) threads that make files in `destination`,
    // which outlives this; up to `members` (at least 1) wait at once.
    WriteBehind(host::Folder& destination, int workers, std::size_t members);
    // Stops the workers and drops every file not taken: no temporary file is
    // left.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;

    // The modification time each file written from now on takes once its
    // data are in, before it is flushed; set before the first handOver().
    void setModificationTime(host::FileTime time) { modified_ = time; }
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Whether a member of `size` bytes (at most kLargestMember) can be handed
    // over before the oldest is taken.
    bool fits(std::size_t size) const;
    // Where the next member's `size` bytes go, once fits(size). Valid until
    // handOver(), or the next place() when the member is not handed over.
    std::span<char> place(std::size_t size);
    // Hands over the member whose data were put in the last place().
    void handOver(std::string name, std::uint64_t tag);

    // Whether any worker runs: none when no thread could be started.
    bool running() const { return !threads_.empty(); }

    // Members handed over and not yet taken.
    std::size_t pending() const { return taken_ < handed_ ? static_cast<std::size_t>(handed_ - taken_) : 0; }
    // Whether the oldest pending member can be taken without waiting.
    bool oldestReady();
    // The oldest pending member, once its worker is done with it.
    Member takeOldest();
    // Flushes the data of `oldest`, just taken, together with those of the
    // members after it whose workers are done (host::flushTogether), so
    // that a batch of them goes to the disk at the cost of one; each then
    // takes its name without a flush of its own.
    void flushWithDone(Member& oldest);
    // Tells the workers that folders were made: the pending members left for
    // want of one are tried again.
    void foldersMade();

private:
    enum class State { Queued, Working, Done, FolderMissing };
    struct Slot {
        Member member;
        // Where its data begin, counted in bytes placed since the start: the
        // arena is used round and round.
        std::uint64_t begin = 0;
        State state = State::Queued;
    };

    void work();
    Slot& slot(std::uint64_t index) { return slots_[index % slots_.size()]; }
    std::uint64_t placeFor(std::size_t size) const;

    host::Folder& destination_;
    // Where the members' data wait, used round and round; its pages are
    // touched only once used.
    std::unique_ptr<char[]> arena_;
    std::vector<Slot> slots_;
    // The calling thread's own: the last place() and the end of the data of
    // the newest member handed over.
    std::uint64_t placed_ = 0;
    std::size_t placedSize_ = 0;
    std::uint64_t end_ = 0;

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable memberDone_;
    // Counted from the start: handed over, given to a worker, taken back.
    std::uint64_t handed_ = 0;
    std::uint64_t started_ = 0;
    std::uint64_t taken_ = 0;
    // Members to try again, before those not started yet.
    std::deque<std::uint64_t> again_;
    int idleWorkers_ = 0;
    bool takerWaiting_ = false;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    // Read by the workers only after a member handed over under the mutex.
    std::optional<host::FileTime> modified_;
};

} // namespace dromlet
