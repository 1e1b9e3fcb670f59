// Unpacking with worker threads ends every way exactly as the one-thread
// unpack does: the same result, the same members told in the same order, the
// same files and folders left, and no temporary file.

#include "container/messages.h"
#include "container/unpack.h"
#include "host/io_error.h"
#include "host/test_hooks.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dromlet {
namespace {

namespace fs = std::filesystem;
using test::ContainerBuilder;
using test::TempDir;
using test::Tree;

using test::WorkerThreads;

using Members = std::vector<std::pair<std::string, std::string>>;

std::string bytesOf(std::size_t index, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (index * 7 + i / 64) % 26);
    return bytes;
}

// Many small members, a few in folders made on the way, some empty, and two
// too large to wait for a worker.
Members manyMembers()
{
    Members members;
    for (std::size_t i = 0; i < 120; ++i) {
        std::string name = "m" + std::to_string(i) + ".bin";
        if (i % 3 == 1) name = "d" + std::to_string(i / 20) + "\\" + name;
        if (i % 11 == 5) name = "d" + std::to_string(i / 20) + "/deep/" + name;
        const std::size_t size = i % 17 == 0 ? 0 : i == 50 || i == 100 ? 300000 : 200 + (i * 131) % 6000;
        members.emplace_back(name, bytesOf(i, size));
    }
    return members;
}

// Removes `path` with everything in it, read-only files too.
void removeAll(const std::string& path)
{
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                        ignored);
    fs::remove_all(path);
}

// What can go wrong at a member: how the container or the folder differ
// from the plain case, and what stops the work.
struct Fault {
    const char* what;
    // Changes the members.
    std::function<void(Members&)> change = [](Members&) {};
    // Bytes after the last member.
    std::string tail = {};
    // Done to the destination folder before the unpack.
    std::function<void(const std::string& out)> prepare = [](const std::string&) {};
    // Writes past this many bytes are refused (the file size limit).
    std::uint64_t fileSizeLimit = 0;
    // The flush of this member's file fails (its path in the destination,
    // steps joined by "/"), or of this folder ("" for none).
    std::string flushFailsAt = {};
    // The stop is asked for once this member is told, or once this one was
    // unpacked.
    std::string stopAtMember = {};
    std::string stopAfterUnpacked = {};
    // The step that shows (counted from 1) that may not be taken.
    int refusedCommit = 0;
    // How the plain one-thread unpack ends, and the last thing it tells.
    Outcome outcome = Outcome::Done;
    std::string lastTold = {};
};

// How an unpack ended and what it left.
struct Unpacked {
    Result result;
    std::vector<std::string> told;
    bool progressInOrder = true;
    Tree tree;
    friend bool operator==(const Unpacked&, const Unpacked&) = default;
};

void PrintTo(const Unpacked& run, std::ostream* out)
{
    *out << testing::PrintToString(run.result) << ", " << run.told.size() << " told, last "
         << (run.told.empty() ? "none" : run.told.back()) << ", progress " << (run.progressInOrder ? "in order" : "BACK")
         << ", " << run.tree.size() << " entries";
}

class UnpackWorkers : public testing::Test {
protected:
    Unpacked unpack(const Fault& fault, int workers)
    {
        Members members = manyMembers();
        fault.change(members);
        ContainerBuilder builder;
        builder.signature();
        for (const auto& [name, data] : members) builder.member(name, data);
        builder.raw(fault.tail);
        test::writeFile(dir_.at("c.fir"), builder.bytes());
        const std::string out = dir_.at("out");
        removeAll(out);
        fs::create_directory(out);
        fault.prepare(out);

        Unpacked run;
        bool stop = false;
        std::uint64_t progress = 0;
        Feedback feedback;
        feedback.stopRequested = [&] { return stop; };
        int commits = 0;
        bool commitsHere = true;
        const std::thread::id caller = std::this_thread::get_id();
        feedback.mayCommit = [&] {
            commitsHere = commitsHere && std::this_thread::get_id() == caller;
            return ++commits != fault.refusedCommit;
        };
        feedback.member = [&](const std::string& name, std::uint64_t size) {
            run.told.push_back("member " + name + " " + std::to_string(size));
            if (name == fault.stopAtMember) stop = true;
        };
        feedback.writtenTwice = [&](const std::string& name) { run.told.push_back("twice " + name); };
        feedback.unpacked = [&](const std::string& name) {
            run.told.push_back("unpacked " + name);
            if (name == fault.stopAfterUnpacked) stop = true;
        };
        feedback.progress = [&](std::uint64_t bytes) {
            run.progressInOrder = run.progressInOrder && bytes >= progress;
            progress = bytes;
        };
        {
            const WorkerThreads threads(workers);
#ifndef _WIN32
            std::optional<test::FileSizeLimit> limit;
            if (fault.fileSizeLimit) limit.emplace(fault.fileSizeLimit);
#endif
            if (!fault.flushFailsAt.empty()) {
                // Whichever separator the host puts between the steps.
                const auto steps = [](std::string path) {
                    std::replace(path.begin(), path.end(), '\\', '/');
                    return path;
                };
                const std::string failing = steps(out + "/" + fault.flushFailsAt);
                host::setFlushFailure([=](const std::string& path) { return steps(path) == failing; });
            }
            run.result = UnpackFile(dir_.at("c.fir"), out, feedback);
            host::setFlushFailure(nullptr);
        }
        run.tree = test::treeOf(out);
        EXPECT_TRUE(commitsHere) << "a step that shows was asked for on another thread";
        return run;
    }

    // The one-thread unpack ends as the fault says; each count of workers
    // ends the same.
    void expectTheSameEnd(const Fault& fault, std::initializer_list<int> workerCounts)
    {
        const Unpacked alone = unpack(fault, 0);
        EXPECT_EQ(alone.result.outcome, fault.outcome) << fault.what << ": " << testing::PrintToString(alone.result);
        // A fault found in the look before the first byte tells nothing.
        if (fault.lastTold.empty()) {
            EXPECT_TRUE(alone.told.empty()) << fault.what;
        } else {
            ASSERT_FALSE(alone.told.empty()) << fault.what;
            EXPECT_EQ(alone.told.back(), fault.lastTold) << fault.what;
        }
        EXPECT_TRUE(alone.progressInOrder) << fault.what;
        for (const int workers : workerCounts) EXPECT_EQ(unpack(fault, workers), alone) << fault.what << ", " << workers;
    }

    TempDir dir_;
};

std::string nameOf(std::size_t index)
{
    return manyMembers()[index].first;
}

std::vector<Fault> faults()
{
    const std::string k = nameOf(80);
    const std::string toldK = "member " + k + " " + std::to_string(manyMembers()[80].second.size());
    std::vector<Fault> faults;
    faults.push_back({.what = "none", .outcome = Outcome::Done, .lastTold = "unpacked " + nameOf(119)});
    faults.push_back({.what = "name refused",
                      .change = [](Members& m) { m[80].first = "d3\\..\\..\\out.bin"; },
                      .outcome = Outcome::Failed,
                      .lastTold = {}});
    // The file is still waiting for a worker, or just written, when the
    // member that needs a folder of its name comes.
    faults.push_back({.what = "file in the way of a folder",
                      .change = [](Members& m) {
                          m[78].first = "x";
                          m[80].first = "x\\y.bin";
                      },
                      .outcome = Outcome::Failed,
                      .lastTold = {}});
#ifndef _WIN32
    // A worker meets the link before the earlier member has replaced it;
    // in its turn the member meets the file, as one thread does.
    faults.push_back({.what = "link replaced by a file in the way of a folder",
                      .change = [](Members& m) {
                          m[78].first = "x";
                          m[80].first = "x\\y.bin";
                      },
                      .prepare = [](const std::string& out) { std::filesystem::create_symlink("elsewhere", out + "/x"); },
                      .outcome = Outcome::Failed,
                      .lastTold = {}});
#endif
    faults.push_back({.what = "folder in the way of a file",
                      .change = [](Members& m) {
                          m[78].first = "x\\y.bin";
                          m[80].first = "x";
                      },
                      .outcome = Outcome::Failed,
                      .lastTold = {}});
    faults.push_back({.what = "read-only file of the name",
                      .prepare = [k](const std::string& out) {
                          test::writeFile(out + "/" + k, "earlier");
                          test::makeReadOnly(out + "/" + k);
                      },
                      .outcome = Outcome::Failed,
                      .lastTold = {}});
    faults.push_back({.what = "stop once the member is told",
                      .stopAtMember = k,
                      .outcome = Outcome::Interrupted,
                      .lastTold = toldK});
    faults.push_back({.what = "stop once the member before is unpacked",
                      .stopAfterUnpacked = nameOf(79),
                      .outcome = Outcome::Interrupted,
                      .lastTold = "unpacked " + nameOf(79)});
    // Each member's file is one step that shows, and the end another.
    faults.push_back({.what = "the member may not take its name",
                      .refusedCommit = 81,
                      .outcome = Outcome::Interrupted,
                      .lastTold = toldK});
    faults.push_back({.what = "the end may not be told",
                      .refusedCommit = 121,
                      .outcome = Outcome::Interrupted,
                      .lastTold = "unpacked " + nameOf(119)});
    faults.push_back({.what = "record cut after the last member",
                      .tail = std::string(100, 'r'),
                      .outcome = Outcome::Failed,
                      .lastTold = "unpacked " + nameOf(119)});
    faults.push_back({.what = "data cut short after the last member",
                      .tail = ContainerBuilder().record(5000, "short.bin").raw("12345").bytes(),
                      .outcome = Outcome::Failed,
                      .lastTold = "unpacked " + nameOf(119)});
    // Damage a few records after the member: read while the member still
    // waits for its name, it comes after the member's own end.
    const auto cutSoonAfter = [](Members& m) { m.resize(84); };
    faults.push_back({.what = "damage soon after the member",
                      .change = cutSoonAfter,
                      .tail = std::string(100, 'r'),
                      .outcome = Outcome::Failed,
                      .lastTold = "unpacked " + nameOf(83)});
    faults.push_back({.what = "read-only file of the name, damage soon after",
                      .change = cutSoonAfter,
                      .tail = std::string(100, 'r'),
                      .prepare = [k](const std::string& out) {
                          test::writeFile(out + "/" + k, "earlier");
                          test::makeReadOnly(out + "/" + k);
                      },
                      .outcome = Outcome::Failed,
                      .lastTold = {}});
    faults.push_back({.what = "stop once the member is told, damage soon after",
                      .change = cutSoonAfter,
                      .tail = ContainerBuilder().record(5000, "short.bin").raw("12345").bytes(),
                      .stopAtMember = k,
                      .outcome = Outcome::Interrupted,
                      .lastTold = toldK});
    faults.push_back({.what = "members written again, the later kept",
                      .change = [](Members& m) {
                          for (std::size_t i = 40; i < 100; i += 7) m[i].first = m[i - 1 - i % 5].first;
                          for (std::size_t i = 101; i < 120; i += 2) m[i].first = "again.bin";
                      },
                      .outcome = Outcome::Done,
                      .lastTold = "unpacked again.bin"});
    // The data of the member, written ahead on a worker and flushed with
    // others, fail to reach the disk: the members before it have their
    // names, it and those after have none.
    faults.push_back({.what = "flush fails at a small member",
                      .flushFailsAt = k,
                      .outcome = Outcome::Failed,
                      .lastTold = toldK});
    faults.push_back({.what = "flush fails at a large member",
                      .flushFailsAt = nameOf(50),
                      .outcome = Outcome::Failed,
                      .lastTold = "member " + nameOf(50) + " 300000"});
#ifndef _WIN32
    // Every member has its name, but the names of a folder do not reach the
    // disk: the unpack fails at its end, naming the folder.
    faults.push_back({.what = "flush of a folder's names fails",
                      .flushFailsAt = "d3",
                      .outcome = Outcome::Failed,
                      .lastTold = "unpacked " + nameOf(119)});
    // The file size limit: the member is the first larger than the limit;
    // the large ones are not packed here.
    faults.push_back({.what = "file size limit at a small member",
                      .change = [](Members& m) {
                          m[50].second = bytesOf(50, 3000);
                          m[100].second = bytesOf(100, 3000);
                          m[80].second = bytesOf(80, 9000);
                      },
                      .fileSizeLimit = 8000,
                      .outcome = Outcome::Failed,
                      .lastTold = "member " + k + " 9000"});
    faults.push_back({.what = "file size limit at a large member",
                      .fileSizeLimit = 100000,
                      .outcome = Outcome::Failed,
                      .lastTold = "member " + nameOf(50) + " 300000"});
    faults.push_back({.what = "link in the way",
                      .change = [](Members& m) { m[80].first = "link\\m.bin"; },
                      .prepare = [](const std::string& out) {
                          fs::create_directory(out + "/../elsewhere");
                          fs::create_directory_symlink("../elsewhere", out + "/link");
                      },
                      .outcome = Outcome::Failed,
                      .lastTold = {}});
#endif
    return faults;
}

TEST_F(UnpackWorkers, EveryEndIsTheOneThreadUnpacksEnd)
{
    for (const Fault& fault : faults()) expectTheSameEnd(fault, {1, 2, 4});
}

#ifndef _WIN32
// Named temporary files, as on a file system without unnamed ones: none is
// left behind by any worker whichever way the work ends.
TEST_F(UnpackWorkers, NamedTemporaryFilesAreNeverLeft)
{
    host::setNamedTemporariesOnly(true);
    for (const Fault& fault : faults()) expectTheSameEnd(fault, {3});
    host::setNamedTemporariesOnly(false);
}
#endif

} // namespace
} // namespace dromlet
