// Replacements made in one folder from several threads at once, as the
// unpacker's workers make them, and the files made ahead of their turn.

#include "host/file_system.h"
#include "host/interrupts.h"
#include "host/io_error.h"
#include "host/test_hooks.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace dromlet {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::Tree;
using test::treeOf;

// The temporary files under `top`, by their names alone: Windows lets no
// one read one that is open.
std::vector<std::string> temporaryFiles(const std::string& top)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".fir-", 0) == 0) found.push_back(name);
    }
    return found;
}

// Runs `work(thread)` on `count` threads that start together.
void onThreads(int count, const std::function<void(int)>& work)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < count) std::this_thread::yield();
            work(t);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

// Without its folders, nothing is made for a member whose folder is
// missing; what stands in the way is refused as createReplacement refuses it.
TEST(HostFolderInExistingFolders, MakesNoFolderAndRefusesWhatIsInTheWay)
{
    TempDir dir;
    fs::create_directories(dir.at("dest/old"));
    test::writeFile(dir.at("dest/x"), "file");
#ifndef _WIN32
    fs::create_directory(dir.at("elsewhere"));
    fs::create_directory_symlink("../elsewhere", dir.at("dest/link"));
#endif
    const Tree before = treeOf(dir.path());
    const auto folder = host::openFolder(dir.at("dest"));
    for (const char* name : {"new\\m.txt", "old/new\\deeper/m.txt"}) {
        EXPECT_EQ(folder->createReplacementInExistingFolders(name), nullptr) << name;
    }
    EXPECT_EQ(test::errorCodeOf([&] { folder->createReplacementInExistingFolders("x\\y"); }), host::kErrNotAFolder);
#ifndef _WIN32
    EXPECT_EQ(test::errorCodeOf([&] { folder->createReplacementInExistingFolders("link\\m.txt"); }),
              host::kErrAccessDenied);
#endif
    EXPECT_EQ(treeOf(dir.path()), before);

    for (const char* name : {"m.txt", "old\\m.txt"}) {
        const auto replacement = folder->createReplacementInExistingFolders(name);
        ASSERT_NE(replacement, nullptr) << name;
        replacement->file().write("new", 3);
        replacement->commit();
    }
    EXPECT_EQ(test::readFile(dir.at("dest/m.txt")), "new");
    EXPECT_EQ(test::readFile(dir.at("dest/old/m.txt")), "new");
}

// Threads that make the same missing folders at once all go through them,
// and every file lands; no temporary file stays.
TEST(HostFolderThreads, MakeTheSameFoldersAtOnce)
{
    for (const bool named : {false, true}) {
        host::setNamedTemporariesOnly(named);
        TempDir dir;
        const auto folder = host::openFolder(dir.path());
        constexpr int kThreads = 4;
        constexpr int kEach = 24;
        onThreads(kThreads, [&](int t) {
            for (int i = 0; i < kEach; ++i) {
                const std::string name = "a\\b" + std::to_string(i % 3) + "/c\\t" + std::to_string(t) + "-" +
                                         std::to_string(i) + ".txt";
                const auto replacement = folder->createReplacement(name);
                replacement->file().write(name.data(), name.size());
                replacement->commit();
            }
        });
        host::setNamedTemporariesOnly(false);
        const Tree tree = treeOf(dir.path());
        EXPECT_EQ(tree.size(), 1u + 3u * 2u + kThreads * kEach) << named;
        EXPECT_EQ(tree.at("a/b2/c/t3-5.txt"), "file: a\\b2/c\\t3-5.txt") << named;
        EXPECT_EQ(temporaryFiles(dir.path()), std::vector<std::string>{}) << named;
    }
}

// An interruption removes the temporary file of every replacement that
// lives, whichever thread made it, more of them than one unpack's workers
// hold; each fails to commit afterwards.
TEST(HostTemporaryFiles, InterruptionRemovesThoseOfEveryThread)
{
    host::setNamedTemporariesOnly(true);
    TempDir dir;
    const auto folder = host::openFolder(dir.path());
    constexpr int kThreads = 4;
    constexpr int kEach = 40;
    std::vector<std::unique_ptr<host::Replacement>> live(kThreads * kEach);
    onThreads(kThreads, [&](int t) {
        for (int i = 0; i < kEach; ++i) {
            auto& replacement = live[t * kEach + i];
            replacement = folder->createReplacement("sub\\t" + std::to_string(t) + "-" + std::to_string(i));
            replacement->file().write("torn", 4);
        }
    });
    host::setNamedTemporariesOnly(false);
    ASSERT_EQ(temporaryFiles(dir.path()).size(), live.size());
    host::removeTemporaryFiles();
    // Windows removes a file that is open once it is closed.
    for (auto& replacement : live) replacement->file().close();
    EXPECT_EQ(temporaryFiles(dir.path()), std::vector<std::string>{});
    for (auto& replacement : live) EXPECT_NE(test::errorCodeOf([&] { replacement->commit(); }), 0);
    live.clear();
    EXPECT_EQ(treeOf(dir.path()), (Tree{{"sub", "folder"}}));
}

} // namespace
} // namespace dromlet
