// The one walk through a container's records: which records it hands on,
// where it stops and why, with and without reading ahead, whether the caller
// takes the data or leaves them; the two listings over it, and the words of
// how a walk, or any other work of the engine, ended.

#include "container/listing.h"
#include "container/messages.h"
#include "container/record_walk.h"
#include "host/io_error.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dromlet {
namespace {

using test::ContainerBuilder;
using test::TempDir;
using test::writeFile;

// Bytes one record takes without its data, the unit the expected offsets are counted in.
constexpr std::uint64_t kRecord = fir_layout::kRecordSize;

// What the visitor in walk gathered, and how the walk ended. names and offsets get one entry for
// each record handed on; data stays empty unless the data were taken.
struct Walked {
    std::vector<std::string> names;
    std::vector<std::uint64_t> offsets;
    std::vector<std::string> data;  // when taken
    WalkEnd end;
};

// Walks `bytes` as a container; with `takeData`, reads each record's data
// as the unpacker does (what was read ahead, then the file).
Walked walk(const std::string& bytes, std::size_t readAhead, bool takeData, const StopRequest& stop = {},
            const RecordVisitor& also = {})
{
    TempDir dir;
    writeFile(dir.at("c.fir"), bytes);
    const auto file = host::openForReading(dir.at("c.fir"));
    std::vector<char> buffer(readAhead);
    Walked walked;
    walked.end = walkRecords(*file, buffer, stop, [&](WalkedRecord& record) {
        walked.names.push_back(record.header.fileNameText());
        walked.offsets.push_back(record.offset);
        if (takeData) {
            // Tells the walk that the data are consumed here, so that it does not pass over them
            // itself.
            record.dataTaken = true;
            const std::span<const char> ahead = record.reader.takeData(record.size);
            std::string data(ahead.data(), ahead.size());
            // What was not read ahead comes from the file straight after. A short read would leave
            // some of these zeros in place, which the comparison of the data would then show.
            std::string rest(record.size - ahead.size(), '\0');
            file->read(rest.data(), rest.size());
            walked.data.push_back(data + rest);
        }
        // The name and offset are noted before also is asked, so the record at which a caller ends
        // the walk is still in the lists. Without also, each record answers done and the walk goes
        // on.
        return also ? also(record) : Result::done();
    });
    return walked;
}

TEST(WalkRecords, HandsOnWholeRecordsAndEndsAtDamageWithUnpackingsMessage)
{
    const std::string big(1000, 'b');
    const ContainerBuilder whole =
        ContainerBuilder().signature().member("a.img", "aaa").member("big.bin", big).member("e", "");
    const std::uint64_t size = whole.bytes().size();
    // offset and damagedName tell which record the walk found damaged; they are 0 and empty when
    // it found none.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> names;
        Result result;
        bool damaged;
        std::uint64_t offset;
        std::string damagedName;
    };
    const std::vector<std::string> all = {"--", "a.img", "big.bin", "e"};
    const std::vector<std::string> beforeLast = {"--", "a.img", "big.bin"};
    // Member e has no data, so cutting 10 bytes off the end cuts its record, which starts at size
    // - kRecord. The bad records added after whole start at size. A negative size is reported
    // without a name, while 500 bytes claimed with 2 present is a read error that carries the
    // name. A file of no bytes ends well with no records.
    const Case cases[] = {
        {"whole", whole.bytes(), all, Result::done(), false, 0, ""},
        {"empty file", "", {}, Result::done(), false, 0, ""},
        {"cut inside a record", whole.bytes().substr(0, size - 10), beforeLast, Result::failed(messages::kDamaged),
         true, size - kRecord, ""},
        {"negative size", ContainerBuilder(whole).record(-1, "neg").bytes(), all, Result::failed(messages::kDamaged),
         true, size, ""},
        {"data past the end", ContainerBuilder(whole).record(500, "long").raw("xy").bytes(), all,
         Result::failed(messages::kReadError), true, size, "long"},
    };
    for (const Case& c : cases) {
        for (const std::size_t readAhead : {0u, 200u, 1u << 20}) {
            for (const bool takeData : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + " read ahead " + std::to_string(readAhead) +
                             (takeData ? " taking data" : " passing over data"));
                const Walked walked = walk(c.bytes, readAhead, takeData);
                EXPECT_EQ(walked.names, c.names);
                EXPECT_EQ(walked.end.result, c.result);
                EXPECT_EQ(walked.end.damaged, c.damaged);
                EXPECT_EQ(walked.end.offset, c.offset);
                EXPECT_EQ(walked.end.name, c.damagedName);
                // Where all four whole records are reached their data must match too, even when a
                // bad record follows them.
                if (takeData && c.names == all) {
                    EXPECT_EQ(walked.data, (std::vector<std::string>{"", "aaa", big, ""}));
                }
            }
        }
    }
}

TEST(WalkRecords, OffsetsAreThoseOfTheRecords)
{
    const ContainerBuilder bytes = ContainerBuilder().signature().member("a", "12345").member("b", "");
    const Walked walked = walk(bytes.bytes(), 0, false);
    // The signature has no data, so a starts at kRecord; a takes kRecord + 5 bytes, so b starts at
    // 2 * kRecord + 5.
    EXPECT_EQ(walked.offsets, (std::vector<std::uint64_t>{0, kRecord, 2 * kRecord + 5}));
}

TEST(WalkRecords, StopIsAskedAfterEachRecordBeforeItIsHandedOn)
{
    const std::string bytes = ContainerBuilder().signature().member("a", "1").member("b", "2").bytes();
    // There are three records and one question for each. A stop at the first hands on nothing, not
    // even the signature; at the third, the signature and a were handed on but b is not.
    for (int stopAt = 1; stopAt <= 3; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        const Walked walked = walk(bytes, 0, false, [&] { return ++asked == stopAt; });
        EXPECT_EQ(walked.end.result, Result::interrupted());
        EXPECT_FALSE(walked.end.damaged);
        EXPECT_EQ(walked.names.size(), static_cast<std::size_t>(stopAt - 1));
    }
    // Damage comes before the stop: the damaged record is never handed on.
    const Walked damaged = walk(ContainerBuilder().signature().record(-5, "x").bytes(), 0, false,
                                [] { return false; });
    EXPECT_EQ(damaged.end.result, Result::failed(messages::kDamaged));
}

TEST(WalkRecords, AnythingButDoneFromTheCallerEndsTheWalkWithIt)
{
    const std::string bytes = ContainerBuilder().signature().member("a", "1").member("b", "2").bytes();
    for (const Result& ending : {Result::failed(messages::kWriteError), Result::interrupted()}) {
        const Walked walked = walk(bytes, 0, false, {}, [&](WalkedRecord& record) {
            // a is the second of three records, so the walk is seen both to go on after done and
            // to leave b unvisited.
            return record.header.fileNameText() == "a" ? ending : Result::done();
        });
        EXPECT_EQ(walked.names, (std::vector<std::string>{"--", "a"}));
        EXPECT_EQ(walked.end.result, ending);
        // An ending the caller chose is not damage to the container, even when it is a failure.
        EXPECT_FALSE(walked.end.damaged);
    }
}

TEST(Listings, EndAsTheWalkDoesAndFailWithTheErrorThatKeptThemFromReading)
{
    TempDir dir;
    const ContainerBuilder whole = ContainerBuilder().signature().member("a.txt", "1");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> members;
        Result membersEnd;
        Result recordsEnd;
    };
    // The failure concerns the member's name, not the path of the container.
    Result refused = Result::failed(host::IoError(host::kErrPathNotFound).concerning("..\\up"));
    // The signature is missing from the expected members because listMembers leaves it out. The
    // last case parts the two listings: listMembers ends at the refused name and does not report
    // b, while listRecords goes through to the end and is done.
    const Case cases[] = {
        {"whole", whole.bytes(), {"a.txt"}, Result::done(), Result::done()},
        {"damaged", ContainerBuilder(whole).record(-1, "x").bytes(), {"a.txt"}, Result::failed(messages::kDamaged),
         Result::failed(messages::kDamaged)},
        {"data past the end", ContainerBuilder(whole).record(9, "x").bytes(), {"a.txt"},
         Result::failed(messages::kReadError), Result::failed(messages::kReadError)},
        {"a name unpacking refuses", ContainerBuilder(whole).member("..\\up", "u").member("b", "").bytes(),
         {"a.txt"}, refused, Result::done()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir.at("c.fir"), c.bytes);
        std::vector<std::string> members;
        EXPECT_EQ(listMembers(
                      dir.at("c.fir"), [&](const std::string& name, std::uint64_t) { members.push_back(name); }, {}),
                  c.membersEnd);
        // Members before the bad record are still reported, so a caller can have names in hand
        // when the result is a failure.
        EXPECT_EQ(members, c.members);
        EXPECT_EQ(listRecords(dir.at("c.fir"), [](const RecordInfo&) {}), c.recordsEnd);
    }
    // No container: the error of opening it, naming it.
    Result missing = Result::failed(host::IoError(host::kErrFileNotFound).concerning(dir.at("missing.fir")));
    EXPECT_EQ(listRecords(dir.at("missing.fir"), [](const RecordInfo&) {}), missing);
    EXPECT_EQ(listMembers(dir.at("missing.fir"), [](const std::string&, std::uint64_t) {}, {}), missing);
}

TEST(ResultText, OnePlaceWordsEveryEnding)
{
    struct Case {
        Result result;
        std::string text;
    };
    // A done result gives its own message or nothing. The access error gives fixed words, without
    // the f it concerns, and the error made from 28 gives its number. A blank result has no text,
    // as with a plain done.
    const Case cases[] = {
        {Result::done(messages::kPacked), messages::kPacked},
        {Result::done(), ""},
        {Result::failed(messages::kDamaged), messages::kDamaged},
        {Result::failed(host::IoError(host::kErrAccessDenied).concerning("f")), "File access denied"},
        {Result::failed(host::IoError(28)), "I/O error 28"},
        // The system's own number reads as a number even where it equals a code.
        {Result::failed(host::unlistedError(host::kErrAccessDenied)), "I/O error 5"},
        {Result::interrupted(), messages::kStopped},
        {Result::blank(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(resultText(c.result), c.text);
}

} // namespace
} // namespace dromlet
