// The record reader with a read-ahead buffer small enough that records and
// data straddle its refills: the same records, data and stops as reading
// record by record.

#include "container/record_reader.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace dromlet {
namespace {

using test::ContainerBuilder;
using test::TempDir;
using test::writeFile;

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
    RecordReader reader = readAheadSize ? RecordReader(*file, readAhead) : RecordReader(*file);
    Walk result;
    FirEntryHeader header;
    while ((result.last = reader.next(header)) == RecordReader::Status::Record) {
        const auto size = static_cast<std::size_t>(header.size());
        const std::span<const char> ahead = reader.takeData(size);
        std::string data(ahead.begin(), ahead.end());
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
        EXPECT_EQ(names, (std::vector<std::string>{"--", "a.img", "big.bin", "e", "c.ini"})) << readAhead;
    }

    // The reference itself reads what was packed.
    TempDir dir;
    writeFile(dir.at("c.fir"), whole.bytes());
    const Walk plain = walk(dir.at("c.fir"), 0);
    EXPECT_EQ(plain.data, (std::vector<std::string>{"", "aaa", big, "", "cc"}));
    EXPECT_EQ(plain.last, RecordReader::Status::End);
}

} // namespace
} // namespace dromlet
