// The record reader with a read-ahead buffer small enough that records and
// data straddle its refills: the same records, data and stops as reading
// record by record.

#include "container/record_reader.h"
#include "container/fir_entry_header.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include "host/io_error.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dromlet {
namespace {

using test::ContainerBuilder;
using test::TempDir;
using test::writeFile;

// What one pass over a container gave. names and data run in step, one entry per record, and last
// is the status that ended the loop.
struct Walk {
    std::vector<std::string> names;
    std::vector<std::string> data;
    RecordReader::Status last;
};

// Reads every record and its data as the unpacker does: what was read ahead
// first, the rest from the file.
Walk walk(const std::string& path, std::size_t readAheadSize)
{
    const auto file = host::openForReading(path);
    std::vector<char> readAhead(readAheadSize);
    // A size of 0 picks the constructor without a buffer, the record by record reading that the
    // other sizes are compared with.
    RecordReader reader = readAheadSize ? RecordReader(*file, readAhead) : RecordReader(*file);
    Walk result;
    FirEntryHeader header;
    while ((result.last = reader.next(header)) == RecordReader::Status::Record) {
        const auto size = static_cast<std::size_t>(header.size());
        const std::span<const char> ahead = reader.takeData(size);
        std::string data(ahead.begin(), ahead.end());
        // takeData may give fewer bytes than asked, and the file must then stand right after those
        // it gave. With a size of 1000 and 150 bytes ahead, the other 850 are read from the file
        // here.
        std::string rest(size - data.size(), '\0');
        EXPECT_EQ(file->read(rest.data(), rest.size()), rest.size());
        result.names.push_back(header.fileNameText());
        result.data.push_back(data + rest);
    }
    return result;
}

TEST(RecordReaderReadAhead, SameRecordsAndStopsAsRecordByRecord)
{
    const std::string big(1000, 'b');
    const ContainerBuilder whole =
        ContainerBuilder().signature().member("a.img", "aaa").member("big.bin", big).member("e", "").member("c.ini", "cc");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cut takes the 2 data bytes of c.ini and 10 bytes of its record. The last case claims 500
    // data bytes with only 2 behind it; next has to stop there, as handing it on would fail the
    // read check in walk.
    const Case cases[] = {
        {"whole", whole.bytes()},
        {"cut inside a record", whole.bytes().substr(0, whole.bytes().size() - 2 - 10)},
        {"size past the end", ContainerBuilder(whole).record(500, "long").raw("xy").bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.at("c.fir"), c.bytes);
        const Walk plain = walk(dir.at("c.fir"), 0);
        // The three smaller buffers cannot hold the 1000 bytes of big.bin, so that member is
        // always met in more than one piece.
        for (const std::size_t readAhead : {152u, 200u, 333u, 1u << 20}) {
            SCOPED_TRACE(readAhead);
            const Walk ahead = walk(dir.at("c.fir"), readAhead);
            EXPECT_EQ(ahead.names, plain.names);
            EXPECT_EQ(ahead.data, plain.data);
            EXPECT_EQ(ahead.last, plain.last);
        }
    }
    // Passing over the data, within what was read ahead and past it, gives
    // the same records.
    for (const std::size_t readAhead : {0u, 200u, 333u, 1u << 20}) {
        TempDir skipDir;
        writeFile(skipDir.at("c.fir"), whole.bytes());
        const auto file = host::openForReading(skipDir.at("c.fir"));
        std::vector<char> buffer(readAhead);
        RecordReader reader = readAhead ? RecordReader(*file, buffer) : RecordReader(*file);
        std::vector<std::string> names;
        FirEntryHeader header;
        while (reader.next(header) == RecordReader::Status::Record) {
            names.push_back(header.fileNameText());
            reader.skipData();
        }
        // The signature is a record too, named -- and without data, so it heads the list.
        EXPECT_EQ(names, (std::vector<std::string>{"--", "a.img", "big.bin", "e", "c.ini"})) << readAhead;
    }

    // The reference itself reads what was packed.
    TempDir dir;
    writeFile(dir.at("c.fir"), whole.bytes());
    const Walk plain = walk(dir.at("c.fir"), 0);
    EXPECT_EQ(plain.data, (std::vector<std::string>{"", "aaa", big, "", "cc"}));
    EXPECT_EQ(plain.last, RecordReader::Status::End);
}

// A container file whose 8 bytes at `bad` cannot be read: a read that
// covers any of them fails, as a bad sector fails the read that covers it.
class FailingFile final : public host::File {
public:
    FailingFile(std::string bytes, std::uint64_t bad) : bytes_(std::move(bytes)), bad_(bad) {}
    std::size_t read(void* buffer, std::size_t count) override
    {
        // Cut to the bytes left, so a read at the end gives 0 and does not throw. The subtraction
        // is unsigned, so at_ has to stay within the bytes.
        const std::size_t n = std::min(count, bytes_.size() - static_cast<std::size_t>(at_));
        // Throws when the bytes to be read overlap the bad ones. With bad_ at 100, 10 bytes read
        // from 90 pass, from 91 they throw, and from 108 they pass again. at_ has not moved yet,
        // so a failed read leaves the position as it was.
        if (n > 0 && at_ < bad_ + 8 && at_ + n > bad_) throw host::IoError(23, true);
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    std::size_t write(const void*, std::size_t) override { return 0; }
    std::uint64_t size() override { return bytes_.size(); }
    // Moving reads nothing, so going past the bad bytes by seeking does not fail.
    void seek(std::uint64_t offset) override { at_ = offset; }
    void close() override {}
    host::FileVersion openedVersion() override { return {bytes_.size(), 0, 0}; }
    host::FileVersion version() override { return openedVersion(); }

private:
    std::string bytes_;
    std::uint64_t bad_;
    std::uint64_t at_ = 0;
};

TEST(RecordReaderReadAhead, AReadThatFailsFailsAtTheRecordItFailsAtRecordByRecord)
{
    ContainerBuilder built = ContainerBuilder().signature();
    for (int i = 0; i < 40; ++i) built.member("m" + std::to_string(i), std::string(100, 'x'));
    // Counted back from the end, where the 40 members of equal size lie, so the length of what
    // precedes them need not be known.
    const std::uint64_t first = built.bytes().size() - 40 * (fir_layout::kRecordSize + 100);
    const std::uint64_t step = fir_layout::kRecordSize + 100;
    // records counts what next handed over, the signature included, and keeps its value when a
    // read throws.
    struct Ending {
        int records = 0;
        bool failed = false;
    };
    const auto walkTo = [&](std::uint64_t bad, std::size_t readAhead) {
        FailingFile file(built.bytes(), bad);
        std::vector<char> buffer(readAhead);
        RecordReader reader = readAhead ? RecordReader(file, buffer) : RecordReader(file);
        FirEntryHeader header;
        Ending ending;
        try {
            while (reader.next(header) == RecordReader::Status::Record) {
                ++ending.records;
                reader.skipData();
            }
        } catch (const host::IoError&) {
            ending.failed = true;
        }
        return ending;
    };
    // Bad bytes in the data of member 10, which are passed over unread, and
    // in the record of member 20.
    const std::uint64_t inData = first + 10 * step + fir_layout::kRecordSize + 8;
    const std::uint64_t inRecord = first + 20 * step + 5;
    for (const std::uint64_t bad : {inData, inRecord}) {
        const Ending plain = walkTo(bad, 0);
        EXPECT_EQ(plain.failed, bad == inRecord);
        // The signature and m0 to m19 make 21 records before the bad one; the signature and all 40
        // members make 41.
        EXPECT_EQ(plain.records, bad == inRecord ? 21 : 41);
        // A buffered read may meet the bad bytes early, or in data the plain walk skips. Neither
        // may show: the walk must still get past member 10 and fail only when the record of member
        // 20 is due.
        for (const std::size_t readAhead : {1000u, 1u << 16}) {
            SCOPED_TRACE(std::to_string(bad) + " read ahead " + std::to_string(readAhead));
            const Ending ahead = walkTo(bad, readAhead);
            EXPECT_EQ(ahead.failed, plain.failed);
            EXPECT_EQ(ahead.records, plain.records);
        }
    }
}

} // namespace
} // namespace dromlet
