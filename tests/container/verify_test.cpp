// The check of a container, engine side: the findings, the summary and how
// it ends, for containers built record by record and for a folder that
// changed since it was packed. fir's words for them are tested with fir.

#include "container/file_list.h"
#include "container/fir_entry_header.h"
#include "container/messages.h"
#include "container/start_action.h"
#include "container/verify.h"
#include "host/io_error.h"
#include "host/test_hooks.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace dromlet {
namespace {

using Kind = VerifyFinding::Kind;
using test::ContainerBuilder;
using test::TempDir;
using test::writeFile;

// The unit the expected offsets are counted in. The signature takes the space of one record, so
// the first member's record starts at kRecord; past a first member of five bytes the next one
// starts at 2 * kRecord + 5.
constexpr std::uint64_t kRecord = fir_layout::kRecordSize;

// A finding as the tables give it: its kind, name, offset and message.
struct Found {
    // The fields have no defaults up to the name, so a row must give these two. An offset or
    // message left out of a row is still compared: it demands 0 and an empty text.
    Kind kind;
    std::string name;
    std::uint64_t offset = 0;
    std::string message = {};
    friend bool operator==(const Found&, const Found&) = default;
};

// Found by GoogleTest through the namespace of Found, so a failed comparison of two lists shows
// readable findings. The kind is shown as its number in the enumeration.
void PrintTo(const Found& f, std::ostream* out)
{
    *out << static_cast<int>(f.kind) << " \"" << f.name << "\" at " << f.offset << " \"" << f.message << '"';
}

// What one check gave. `found` and `findings` hold the same findings in the order they were told:
// the first cut down for comparing with a table, the second whole, for fields such as refusal and
// earlierOffset.
struct Checked {
    VerifySummary summary;
    std::vector<Found> found;
    std::vector<VerifyFinding> findings;
};

// Runs one of the two checks: an empty `folder` means the container alone, another one the
// comparison with that folder. An empty `stop` leaves the feedback without a stop function.
Checked check(const std::string& container, const std::string& folder = {}, const StopRequest& stop = {})
{
    Checked checked;
    Feedback feedback;
    feedback.stopRequested = stop;
    // Holds `checked` by reference and fills both lists while the check below runs; the summary is
    // there only once that call returns.
    const VerifyFindings record = [&](const VerifyFinding& f) {
        checked.found.push_back({f.kind, f.name, f.offset, f.message});
        checked.findings.push_back(f);
    };
    checked.summary = folder.empty() ? verifyContainer(container, feedback, record)
                                     : verifyAgainstFolder(container, folder, feedback, record);
    return checked;
}

TEST(VerifyContainer, FindsWhatAnUnpackIntoAnEmptyFolderWouldMeet)
{
    // Stays unchanged: the rows below that add records do so on a copy, so each starts from the
    // same two members and its first added record lies at `end`.
    const ContainerBuilder whole = ContainerBuilder().signature().member("a.img", "aaa").member("e.txt", "");
    // Three spaces of a record (the signature and two members) and the three bytes of "a.img", as
    // "e.txt" has no data.
    const std::uint64_t end = whole.bytes().size();
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Found> found;
        bool wouldUnpack;
        std::uint64_t members;
        std::uint64_t bytesRead;
        // NeedsFolder: the record in the way.
        std::uint64_t earlier = kRecord;
    };
    // The rows with a finding expect wouldUnpack to be false, those without expect true. A record
    // that is cut, has a negative size or lacks data is not counted as a member: "data past the
    // end" stays at 2 members and 3 bytes, although one byte of its nine is there. A refused name
    // or one in conflict is counted with its data, so "a name leading out" gives 3 and 4. The cut
    // row loses the last byte of the record of "e.txt", which began at end - kRecord, and the
    // finding has no name.
    const Case cases[] = {
        {"whole", whole.bytes(), {}, true, 2, 3},
        {"cut inside a record", whole.bytes().substr(0, end - 1), {{Kind::Damaged, "", end - kRecord, messages::kDamaged}},
         false, 1, 3},
        {"negative size", ContainerBuilder(whole).record(-1, "n").bytes(), {{Kind::Damaged, "", end, messages::kDamaged}},
         false, 2, 3},
        {"data past the end", ContainerBuilder(whole).record(9, "long.bin").raw("x").bytes(),
         {{Kind::Damaged, "long.bin", end, messages::kReadError}}, false, 2, 3},
        {"a name leading out", ContainerBuilder(whole).member("..\\up.txt", "u").bytes(),
         {{Kind::RefusedName, "..\\up.txt", end}}, false, 3, 4},
        {"a path into a folder", ContainerBuilder(whole).member("sub\\in.txt", "i").bytes(), {}, true, 3, 4},
        {"a file in the way of a folder", ContainerBuilder(whole).member("a.img\\in.txt", "i").bytes(),
         {{Kind::NeedsFolder, "a.img\\in.txt", end}}, false, 3, 4},
        // As Windows compares names: one folder "d", where "D" needs a file.
        {"a folder in the way of a file", ContainerBuilder(whole).member("d\\in.txt", "i").member("D", "x").bytes(),
         {{Kind::NeedsFolder, "D", end + kRecord + 1}}, false, 4, 5, end},
        {"written twice", ContainerBuilder(whole).member("A.IMG", "x").bytes(), {{Kind::WrittenTwice, "A.IMG", end}},
         false, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.at("c.fir"), c.bytes);
        const Checked checked = check(dir.at("c.fir"));
        // Damage in the container is a finding and not a failure of the check, so the result is
        // the same for each row.
        EXPECT_EQ(checked.summary.result, Result::done());
        EXPECT_EQ(checked.found, c.found);
        EXPECT_EQ(checked.summary.wouldUnpack, c.wouldUnpack);
        EXPECT_EQ(checked.summary.members, c.members);
        EXPECT_EQ(checked.summary.bytes, c.bytesRead);
        for (const VerifyFinding& f : checked.findings) {
            EXPECT_TRUE(f.hasOffset);
            // The earlier record is that of "a.img", the first member. "A.IMG" meets it because
            // letter case does not count.
            if (f.kind == Kind::WrittenTwice) {
                EXPECT_EQ(f.earlierOffset, kRecord);
            }
            // By default the record in the way is "a.img" at kRecord. In the row with "D" it is
            // the record of "d\in.txt" at `end`, whose one byte of data puts "D" at end + kRecord
            // + 1.
            if (f.kind == Kind::NeedsFolder) {
                EXPECT_EQ(f.earlierOffset, c.earlier);
            }
            // A step to the parent folder is refused on any host, unlike the names in the next
            // test.
            if (f.kind == Kind::RefusedName) {
                EXPECT_EQ(f.refusal, host::NameRefusal::ParentStep);
                EXPECT_FALSE(f.windowsOnly);
            }
        }
    }
}

TEST(VerifyContainer, NamesOnlyWindowsRefusesAreFoundOnEveryHost)
{
    TempDir dir;
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("a.txt:s", "s").member("NUL.txt", "n").bytes());
    const Checked checked = check(dir.at("c.fir"));
    // Must stop the test when it fails, since the two findings are then read by index.
    ASSERT_EQ(checked.findings.size(), 2u);
    EXPECT_EQ(checked.findings[0].refusal, host::NameRefusal::Stream);
    EXPECT_EQ(checked.findings[1].refusal, host::NameRefusal::DeviceName);
    EXPECT_FALSE(checked.summary.wouldUnpack);
}

TEST(VerifyContainer, EndsInterruptedAtAStopAndFailedAtAnInputOutputError)
{
    TempDir dir;
    writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("a", "1").member("b", "2").bytes());
    // The stop is already asked for at the first question, so the check has to end as interrupted
    // even though the container is whole.
    EXPECT_EQ(check(dir.at("c.fir"), {}, [] { return true; }).summary.result, Result::interrupted());

    // The empty string leads check() to verifyContainer, the folder to verifyAgainstFolder. Both
    // must fail alike and name the container, not the folder.
    for (const std::string& folder : {std::string(), dir.path()}) {
        const Result result = check(dir.at("missing.fir"), folder).summary.result;
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.ioError, host::kErrFileNotFound);
        EXPECT_EQ(result.path, dir.at("missing.fir"));
        EXPECT_EQ(resultText(result), "File not found");
    }
}

class VerifyAgainstFolder : public testing::Test {
protected:
    // Packs "alpha" and "beta" once for each test. The tests change the folder afterwards and
    // leave the container alone, so it stands for the earlier state. A failed assertion here keeps
    // the test body from running.
    void SetUp() override
    {
        std::filesystem::create_directory(dir_.at("src"));
        writeFile(dir_.at("src/a.txt"), "alpha");
        writeFile(dir_.at("src/b.bin"), "beta");
        VectorFileList list;
        ASSERT_EQ(packFolder(dir_.at("c.fir"), dir_.at("src"), list, {}), Result::done(messages::kPacked));
    }

    Checked checkAgainst() { return check(dir_.at("c.fir"), dir_.at("src")); }

    TempDir dir_;
};

TEST_F(VerifyAgainstFolder, TellsWhetherAPackNowWouldWriteTheSameBytes)
{
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;
        std::vector<Found> found;
        bool sameAsPack;
    };
    // "ALPHA" is as long as "alpha", so only comparing the data can tell them apart, while
    // "longer" differs from "beta" in size as well. "b.bin" has its record at 2 * kRecord + 5,
    // after the signature, the record of "a.txt" and its five bytes. A file found only in the
    // folder has no record, hence offset 0.
    const Case cases[] = {
        {"unchanged", [](const TempDir&) {}, {}, true},
        {"other data", [](const TempDir& d) { writeFile(d.at("src/a.txt"), "ALPHA"); },
         {{Kind::Changed, "a.txt", kRecord}}, false},
        {"other size", [](const TempDir& d) { writeFile(d.at("src/b.bin"), "longer"); },
         {{Kind::Changed, "b.bin", 2 * kRecord + 5}}, false},
        {"a file more", [](const TempDir& d) { writeFile(d.at("src/c.txt"), "c"); }, {{Kind::OnlyInFolder, "c.txt"}},
         false},
        {"a file less", [](const TempDir& d) { std::filesystem::remove(d.at("src/a.txt")); },
         {{Kind::OnlyInContainer, "a.txt", kRecord}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one folder, so the state that was packed is put back before each change.
        // Removing "c.txt" does no harm when it is not there.
        writeFile(dir_.at("src/a.txt"), "alpha");
        writeFile(dir_.at("src/b.bin"), "beta");
        std::filesystem::remove(dir_.at("src/c.txt"));
        c.change(dir_);
        const Checked checked = checkAgainst();
        EXPECT_EQ(checked.summary.result, Result::done());
        EXPECT_EQ(checked.found, c.found);
        EXPECT_EQ(checked.summary.sameAsPack, c.sameAsPack);
        // Holds in each row, as the changes touch the folder and not the container.
        EXPECT_TRUE(checked.summary.wouldUnpack);
    }
}

// A file that grows or shrinks while it is compared would stop a pack, named,
// as the pack names it.
TEST_F(VerifyAgainstFolder, AFileChangedWhileItIsComparedStopsThePack)
{
    // The four bytes of "beta" become eight in the first case and two in the second.
    const std::function<void(const std::string&)> changes[] = {
        [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::app) << "more"; },
        [](const std::string& path) { std::filesystem::resize_file(path, 2); },
    };
    for (const auto& change : changes) {
        writeFile(dir_.at("src/b.bin"), "beta");
        // Makes the change in the middle of the comparison, at the first read of "b.bin". `done`
        // lives in the stored function and keeps later reads from appending again.
        host::setReadHook([&, done = false](const std::string& path) mutable {
            if (std::filesystem::path(path).filename() != "b.bin" || done) return;
            done = true;
            change(path);
        });
        const Checked checked = checkAgainst();
        // The hook is global and refers to `change`, so it has to go before the loop moves on.
        host::setReadHook(nullptr);
        EXPECT_EQ(checked.summary.result, Result::done());
        // "a.txt" is unchanged and gives no finding. The one for "b.bin" carries the name in its
        // message, with the name field empty and the offset 0.
        EXPECT_EQ(checked.found, (std::vector<Found>{{Kind::PackStops, "", 0, messages::fileChanged("b.bin")}}));
        EXPECT_FALSE(checked.summary.sameAsPack);
    }
}

TEST_F(VerifyAgainstFolder, AFolderThatCannotBeListedFailsAsThePackWould)
{
    VectorFileList list;
    // The pack's own error is the measure, so no error code of a particular host is written here.
    // The assertion after it makes sure there is an error to compare.
    const Result packed = packFolder(dir_.at("other.fir"), dir_.at("missing"), list, {});
    ASSERT_TRUE(packed.isIoError());
    const Result checked = check(dir_.at("c.fir"), dir_.at("missing")).summary.result;
    EXPECT_EQ(checked.ioError, packed.ioError);
    EXPECT_EQ(checked.path, packed.path);
}

} // namespace
} // namespace dromlet
