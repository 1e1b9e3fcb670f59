// A pack whose members are opened and read ahead on worker threads must end
// exactly as the one-thread pack does: the same container bytes, the same
// feedback in the same order, the same result, and the same files left, for
// every way it can stop at a member among many small ones.

#include "container/data_copy.h"
#include "container/member_record.h"
#include "container/messages.h"
#include "container/pack.h"
#include "container/pack_records.h"
#include "container/read_ahead.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/path_syntax.h"
#include "host/test_hooks.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace dromlet {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::Tree;
using test::treeOf;
using test::writeFile;

// Bytes that tell members apart: `size` bytes drawn from `seed`.
std::string bytesOf(int seed, std::size_t size)
{
    std::string bytes(size, '\0');
    unsigned state = 2654435761u * static_cast<unsigned>(seed + 1);
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Everything a pack told its front end, in order, and how it ended.
struct PackRun {
    std::vector<std::string> told;
    Result result;
    Tree after;
};

// `top` holds the earlier container "c.fir", and what the pack leaves
// beside it; `source` the folder "src" packed. The list is row 0 ("..") and
// `rows`.
struct Layout {
    TempDir top;
    TempDir source;
    std::string folder = source.at("src");
    std::string container = top.at("c.fir");
    std::vector<std::string> rows;
    // Asked between rows; true stops the pack.
    std::function<bool(int packing)> stopAt = [](int) { return false; };
    // The container may not take its name.
    bool commitRefused = false;

    Layout()
    {
        fs::create_directory(folder);
        writeFile(container, "earlier container");
    }

    // Adds the member `name` of `size` bytes to the folder and the list.
    void add(const std::string& name, std::size_t size)
    {
        const fs::path path = fs::path(folder) / name;
        fs::create_directories(path.parent_path());
        writeFile(path.string(), bytesOf(static_cast<int>(rows.size()), size));
        listOnly(name);
    }

    // Adds `name` to the list alone, "/" turned into the row's "\".
    void listOnly(std::string name)
    {
        for (char& c : name)
            if (c == '/') c = '\\';
        rows.push_back(name);
    }

    PackRun pack(int workers)
    {
        const test::WorkerThreads count(workers);
        VectorFileList list;
        list.append("..");
        for (const std::string& row : rows) list.append(row);
        PackRun run;
        int packing = 0;
        Feedback feedback;
        feedback.stopRequested = [&] { return stopAt(packing); };
        feedback.mayCommit = [&] { return !commitRefused; };
        feedback.packing = [&](int row) {
            packing = row;
            run.told.push_back("packing " + std::to_string(row));
        };
        feedback.member = [&](const std::string& name, std::uint64_t size) {
            run.told.push_back("member " + name + " " + std::to_string(size));
        };
        feedback.total = [&](std::uint64_t total) { run.told.push_back("total " + std::to_string(total)); };
        feedback.progress = [&](std::uint64_t bytes) { run.told.push_back("progress " + std::to_string(bytes)); };
        run.result = PackFiles(folder + host::folderSeparator(), container, list, feedback);
        run.after = treeOf(top.path());
        return run;
    }
};

constexpr int kSmallMembers = 60;
constexpr int kAt = 37;  // the member a failure is put at

// kSmallMembers members of a few KiB, one of them (at kAt) made by `put`
// instead.
void smallMembersAround(Layout& layout, const std::function<void(Layout&, const std::string&)>& put)
{
    for (int i = 0; i < kSmallMembers; ++i) {
        const std::string name = "m" + std::to_string(100 + i) + ".bin";
        if (i == kAt)
            put(layout, name);
        else
            layout.add(name, 1000 + 97 * static_cast<std::size_t>(i));
    }
}

// What the one-thread pack tells before it stops.
enum class Told { NothingAtAll, UpToTheFirstMember, UpToTheMember, EveryMember };

struct StopCase {
    const char* name;
    std::function<void(Layout&, const std::string&)> put;
    Outcome outcome = Outcome::Failed;
    Told told = Told::UpToTheMember;
    // Whatever it gives lives as long as a run (a file-size limit, say).
    std::function<std::shared_ptr<void>(Layout&)> during = [](Layout&) { return std::shared_ptr<void>(); };
    // The message the pack fails with, where it has one to check.
    std::string message = {};
};

// The member at kAt, the one a case changes.
std::string memberAt(const Layout& l)
{
    return (fs::path(l.folder) / l.rows[kAt]).string();
}

// Clears the host's test hooks when it goes.
struct HooksCleared {
    ~HooksCleared()
    {
        host::setReadHook(nullptr);
        host::setCopyPieceHook(nullptr);
    }
};

// What a pack stops with where the member at kAt changed while it was read.
std::string changedMessage()
{
    return messages::fileChanged("m" + std::to_string(100 + kAt) + ".bin");
}

// For a run: the member at kAt as the case put it (a run before may have
// changed it), made an hour old so that any write shows in its times, and
// `change` done to it when its bytes are first read (by a worker, or by
// the writer without workers).
std::shared_ptr<void> changedWhileRead(Layout& l, std::size_t size, std::function<void(const std::string&)> change)
{
    const std::string path = memberAt(l);
    writeFile(path, bytesOf(kAt, size));
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    host::setReadHook([path, change = std::move(change), done = false](const std::string& read) mutable {
        // Only the thread that reads this member goes on to `done`.
        if (fs::path(read).filename() != fs::path(path).filename() || done) return;
        done = true;
        change(path);
    });
    return std::make_shared<HooksCleared>();
}

// As changedWhileRead, for a member larger than the copy buffer, changed
// when its second piece is about to be copied.
std::shared_ptr<void> changedBetweenPieces(Layout& l, std::size_t size, std::function<void(const std::string&)> change)
{
    const std::string path = memberAt(l);
    writeFile(path, bytesOf(kAt, size));
    host::setCopyPieceHook([path, change = std::move(change), pieces = 0]() mutable {
        if (++pieces == 2) change(path);
    });
    return std::make_shared<HooksCleared>();
}

void appendTo(const std::string& path)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << "appended";
}

// The same size, other bytes.
void rewrite(const std::string& path)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file << "rewritten";
}

std::ostream& operator<<(std::ostream& out, const StopCase& row)
{
    return out << row.name;
}

std::vector<StopCase> stopCases()
{
    std::vector<StopCase> cases = {
        // Listed, then gone before the look: found before anything is
        // written, with workers or without.
        {"MemberRemovedAfterTheScan", [](Layout& l, const std::string& name) { l.listOnly(name); }, Outcome::Failed,
         Told::NothingAtAll},
        // A folder where the scan saw a file.
        {"FolderInPlaceOfTheMember",
         [](Layout& l, const std::string& name) {
             fs::create_directory(fs::path(l.folder) / name);
             l.listOnly(name);
         },
         Outcome::Failed, Told::NothingAtAll},
        // Too large for its record.
        {"MemberTooLargeForItsRecord",
         [](Layout& l, const std::string& name) {
             l.add(name, 0);
             fs::resize_file(fs::path(l.folder) / name, std::uint64_t{1} << 31);
         },
         Outcome::Failed, Told::NothingAtAll},
        // Refused before anything is written, with workers or without.
        {"NameTooLongForItsField", [](Layout& l, const std::string&) { l.add(std::string(81, 'n'), 10); },
         Outcome::Failed, Told::NothingAtAll},
        {"StopRequestedAtTheMember",
         [](Layout& l, const std::string& name) {
             l.add(name, 5000);
             l.stopAt = [](int packing) { return packing == kAt + 1; };
         },
         Outcome::Interrupted},
        {"StopRequestedAtTheFirstMember",
         [](Layout& l, const std::string& name) {
             l.add(name, 5000);
             l.stopAt = [](int packing) { return packing == 1; };
         },
         Outcome::Interrupted, Told::UpToTheFirstMember},
        // Every member written, the container is kept from its name.
        {"ContainerMayNotTakeItsName",
         [](Layout& l, const std::string& name) {
             l.add(name, 5000);
             l.commitRefused = true;
         },
         Outcome::Interrupted, Told::EveryMember},
    };
    // A member that changes while it is packed: grown, shrunk or rewritten
    // while a worker (or the writer) reads it whole, or between the pieces of
    // a larger one. Each stops the pack at that member, named.
    const std::string changed = changedMessage();
    const auto small = [](Layout& l, const std::string& name) { l.add(name, 3000); };
    const auto large = [](Layout& l, const std::string& name) { l.add(name, 3 * kCopyBufferSize); };
    cases.push_back({"MemberGrowsWhileItIsRead", small, Outcome::Failed, Told::UpToTheMember,
                     [](Layout& l) { return changedWhileRead(l, 3000, appendTo); }, changed});
    cases.push_back({"MemberShrinksWhileItIsRead", small, Outcome::Failed, Told::UpToTheMember,
                     [](Layout& l) {
                         return changedWhileRead(l, 3000, [](const std::string& path) { fs::resize_file(path, 1000); });
                     },
                     changed});
    cases.push_back({"MemberRewrittenWhileItIsRead", small, Outcome::Failed, Told::UpToTheMember,
                     [](Layout& l) { return changedWhileRead(l, 3000, rewrite); }, changed});
    cases.push_back({"LargeMemberGrowsBetweenPieces", large, Outcome::Failed, Told::UpToTheMember,
                     [](Layout& l) { return changedBetweenPieces(l, 3 * kCopyBufferSize, appendTo); }, changed});
    cases.push_back({"LargeMemberShrinksBetweenPieces", large, Outcome::Failed, Told::UpToTheMember,
                     [](Layout& l) {
                         return changedBetweenPieces(l, 3 * kCopyBufferSize, [](const std::string& path) {
                             fs::resize_file(path, kCopyBufferSize + kCopyBufferSize / 2);
                         });
                     },
                     changed});
#ifdef _WIN32
    // A file another program holds without sharing it cannot be opened.
    cases.push_back({"MemberHeldByAnotherProgram", [](Layout& l, const std::string& name) { l.add(name, 3000); },
                     Outcome::Failed, Told::UpToTheMember, [](Layout& l) {
                         const std::string path = l.folder + "\\" + l.rows[kAt];
                         const HANDLE held = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                           FILE_ATTRIBUTE_NORMAL, nullptr);
                         EXPECT_NE(held, INVALID_HANDLE_VALUE);
                         return std::shared_ptr<void>(held, [](HANDLE h) { ::CloseHandle(h); });
                     }});
#else
    cases.push_back({"FifoInPlaceOfTheMember",
                     [](Layout& l, const std::string& name) {
                         ::mkfifo((l.folder + "/" + name).c_str(), 0644);
                         l.listOnly(name);
                     },
                     Outcome::Failed, Told::NothingAtAll});
    // The disk fills up in the middle of the member's data: a member larger
    // than the buffer, after many small ones gathered and written.
    cases.push_back({"DiskFullInTheMember", [](Layout& l, const std::string& name) { l.add(name, 3 * 1024 * 1024); },
                     Outcome::Failed, Told::UpToTheMember,
                     [](Layout&) { return std::make_shared<test::FileSizeLimit>(2 * 1024 * 1024); }});
#endif
    return cases;
}

class PackWithWorkers : public testing::TestWithParam<StopCase> {};

TEST_P(PackWithWorkers, StopsAtTheMemberAsTheOneThreadPackDoes)
{
    const StopCase& row = GetParam();
    Layout layout;
    smallMembersAround(layout, row.put);
    const Tree before = treeOf(layout.top.path());

    std::vector<PackRun> runs;
    for (const int workers : {0, 1, 2, 4}) {
        const std::shared_ptr<void> held = row.during(layout);
        runs.push_back(layout.pack(workers));
    }

    // The one-thread pack stops at the member, tells nothing after it and
    // leaves the earlier container as it was.
    const PackRun& alone = runs.front();
    EXPECT_EQ(alone.result.outcome, row.outcome) << alone.result.message;
    if (!row.message.empty()) {
        EXPECT_EQ(alone.result.message, row.message);
        // A changed member's words name it: nothing is to be said before them.
        if (row.message == changedMessage()) {
            EXPECT_TRUE(alone.result.namesItsSubject);
        }
    }
    EXPECT_EQ(alone.after, before);
    const auto told = [&](int packing) {
        return std::count(alone.told.begin(), alone.told.end(), "packing " + std::to_string(packing)) == 1;
    };
    switch (row.told) {
    case Told::NothingAtAll: EXPECT_TRUE(alone.told.empty()); break;
    case Told::UpToTheFirstMember:
        EXPECT_TRUE(told(1));
        EXPECT_FALSE(told(2));
        break;
    case Told::UpToTheMember:
        EXPECT_TRUE(told(kAt + 1));
        EXPECT_FALSE(told(kAt + 2));
        break;
    case Told::EveryMember: EXPECT_TRUE(told(kSmallMembers)); break;
    }

    for (std::size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        EXPECT_EQ(runs[i].result, alone.result);
        EXPECT_EQ(runs[i].told, alone.told);
        EXPECT_EQ(runs[i].after, alone.after);
    }
}

INSTANTIATE_TEST_SUITE_P(AtOneMember, PackWithWorkers, testing::ValuesIn(stopCases()),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The look at every row before anything is written goes a slice of rows at a
// time: a problem is found in a later slice as in the first (two names
// Windows takes as one, a name too long, a name that cannot be stored, a
// file gone since the scan), and every one of them is told, in row order,
// whatever the worker count.
TEST(PackWithWorkers, LooksAtRowsBeyondTheFirstSliceAsOneThreadDoes)
{
    const int kRows = PackRecords::kLookSlice + 200;
    const struct {
        const char* name;
        int missing;        // the row of a file gone since the scan, or 0
        std::string first;  // a name put before the clash, or none
        std::string named;  // what the result names
        Outcome outcome;
        bool toldNothing;
    } cases[] = {
        {"ClashInALaterSlice", 0, "", "CLASH.TXT", Outcome::Failed, true},
        {"GoneFileBeforeTheClash", PackRecords::kLookSlice + 20, "", std::to_string(100000 + PackRecords::kLookSlice + 20),
         Outcome::Failed, true},
        {"NameTooLongBeforeTheClash", 0, std::string(kLongestStoredName - 3, 'n') + ".bin", "nnn.bin", Outcome::Failed,
         true},
#ifndef _WIN32
        // Bytes that are not UTF-8, refused by the code page names are written in.
        {"NameNotStoredBeforeTheClash", 0, "\xCF\xF0.bin", "\\xCF\\xF0.bin", Outcome::Failed, true},
#endif
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Layout layout;
        for (int i = 1; i <= kRows; ++i) {
            const std::string name = "r" + std::to_string(100000 + i) + ".bin";
            if (i == row.missing)
                layout.listOnly(name);
            else
                layout.add(name, i % 50 == 0 ? 10 : 0);
        }
        if (!row.first.empty()) layout.add(row.first, 1);
        // Two names Windows takes as one, both in the second slice.
        layout.add("Clash.txt", 1);
        layout.add("sub/x.bin", 1);
        layout.add("CLASH.TXT", 1);
        const Tree before = treeOf(layout.top.path());

        const PackRun alone = layout.pack(0);
        EXPECT_EQ(alone.result.outcome, row.outcome);
        EXPECT_EQ(alone.told.empty(), row.toldNothing);
        EXPECT_EQ(alone.after, before);
        // The problem of the row before, if any, then the clash.
        const std::size_t earlier = row.missing != 0 || !row.first.empty() ? 1 : 0;
        ASSERT_EQ(alone.result.problems.size(), earlier + 1);
        EXPECT_NE(problemText(alone.result.problems.front(), false).find(row.named), std::string::npos)
            << problemText(alone.result.problems.front(), false);
        EXPECT_EQ(problemText(alone.result.problems.back(), false), "Clash.txt and CLASH.TXT would be one file on Windows");
        for (const int workers : {1, 2, 4}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            const PackRun run = layout.pack(workers);
            EXPECT_EQ(run.result, alone.result);
            EXPECT_TRUE(run.told == alone.told);
            EXPECT_EQ(run.after, alone.after);
        }
    }
}

// A tree of every kind of member: empty ones, small ones (more of them than
// the read ahead holds at once, by count and by bytes), ones opened ahead
// but too large to read whole, ones larger than the copy buffer, in
// subfolders too, and the container's own entry among them.
TEST(PackWithWorkers, WritesTheSameContainerAndFeedbackWhateverTheWorkerCount)
{
    Layout layout;
    const std::size_t kSmall = MemberReadAhead::kMaxQueued + 100;
    for (std::size_t i = 0; i < kSmall; ++i) {
        const std::string folder = i % 3 == 0 ? "" : (i % 3 == 1 ? "sub/" : "sub/deeper/");
        layout.add(folder + "s" + std::to_string(10000 + i) + ".dat", i % 7 == 0 ? 0 : 4096 + i % 5);
        if (i == 300) layout.add("big-a.bin", 3 * 1024 * 1024 + 17);
        if (i == 301) layout.add("mid-a.bin", static_cast<std::size_t>(MemberReadAhead::kReadWholeSize) + 1);
        if (i == 302) layout.add("whole.bin", static_cast<std::size_t>(MemberReadAhead::kReadWholeSize));
        if (i == 700) layout.add("sub/big-b.bin", 1024 * 1024);
    }
    layout.add("last-empty.txt", 0);
    // The container is written into the folder itself and listed there.
    layout.container = layout.folder + host::folderSeparator() + "out.fir";
    writeFile(layout.container, "earlier");
    layout.listOnly("out.fir");
    layout.add("after-own.txt", 3);

    const PackRun alone = layout.pack(0);
    ASSERT_EQ(alone.result, Result::done(messages::kPacked));
    const std::string bytes = test::readFile(layout.container);
    EXPECT_EQ(std::count(alone.told.begin(), alone.told.end(), "packing " + std::to_string(layout.rows.size() - 1)),
              0);  // the container's own row
    for (const int workers : {1, 2, 3, 8}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const PackRun run = layout.pack(workers);
        EXPECT_EQ(run.result, alone.result);
        EXPECT_TRUE(run.told == alone.told);
        EXPECT_TRUE(test::readFile(layout.container) == bytes);
    }
}

} // namespace
} // namespace dromlet
