// copyPiece against whichever backend was built: the same bytes and counts as
// a read followed by a write, whether the kernel moves the bytes or not. And
// the record with its data, written at once or one after the other.

#include "container/data_copy.h"
#include "host/file_system.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>


namespace dromlet {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// A source that no backend can hand to its kernel, so the bytes go through
// the buffer.
class MemoryFile final : public host::File {
public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(void* buffer, std::size_t count) override
    {
        // At the end of the bytes this gives 0, as a file does. The difference is unsigned, so
        // position_ has to lie within bytes_; reads keep it there by moving on by no more than
        // what is left.
        const std::size_t n = std::min(count, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    // Takes nothing: the tests use this file only as a source.
    std::size_t write(const void*, std::size_t) override { return 0; }
    std::uint64_t size() override { return bytes_.size(); }
    void seek(std::uint64_t offset) override { position_ = static_cast<std::size_t>(offset); }
    host::FileId id() override { return {}; }
    void close() override {}

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// Bytes that differ between pieces, so one copied twice or from a wrong place shows. i * 7 alone
// would repeat after 256 bytes; i / 251 shifts it. Byte 0 is 0, while byte 1000 is 7003 cut to 8
// bits, which is 91.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST(CopyPiece, CopiesPieceByPieceAndWritesNothingOfAPieceCutShort)
{
    // Two whole pieces of 1000 and 500 bytes of a third.
    const std::string source = pattern(2500);
    for (const bool fromDisk : {true, false}) {
        SCOPED_TRACE(fromDisk ? "from a file" : "from memory");
        TempDir dir;
        writeFile(dir.at("source"), source);
        std::unique_ptr<host::File> from;
        if (fromDisk)
            from = host::openForReading(dir.at("source"));
        else
            from = std::make_unique<MemoryFile>(source);
        const auto to = host::createAlways(dir.at("target"));
        // Moves the target off its start, so the copy has to go on from the current position
        // instead of offset 0.
        ASSERT_EQ(to->write("head", 4), 4u);
        std::vector<char> buffer(1000);

        for (int piece = 0; piece < 2; ++piece) {
            const host::PieceCopied copied = host::copyPiece(*from, *to, 1000, buffer);
            EXPECT_EQ(copied.read, 1000u);
            EXPECT_EQ(copied.written, 1000u);
        }
        // Asks for 1000 bytes where 500 are left: they are read and counted, but none is written.
        const host::PieceCopied last = host::copyPiece(*from, *to, 1000, buffer);
        EXPECT_EQ(last.read, 500u);
        EXPECT_EQ(last.written, 0u);
        // The target goes on where the last whole piece ended.
        EXPECT_EQ(to->size(), 2004u);
        // Lands at 2004, straight after the last whole piece, only if the short piece did not move
        // the target's position.
        ASSERT_EQ(to->write("tail", 4), 4u);
        to->close();
        EXPECT_EQ(readFile(dir.at("target")), "head" + source.substr(0, 2000) + "tail");
    }
}

TEST(CopyRecordAndData, WritesTheRecordAlsoWhenTheDataComeUpShort)
{
    const std::string record = "RECORD";
    struct Case {
        const char* name;
        std::size_t sourceSize;
        std::uint64_t count;
        std::size_t bufferSize;
        CopyResult result;
        std::size_t dataWritten;
    };
    // The buffer's size decides how much of short data is kept. With 60 of 100 bytes everything
    // fits one piece, so none is written. With 2400 of 2500 two pieces of 1000 are written, and
    // the third finds 400 of its 500 bytes and is dropped, which leaves 2000. The empty row shows
    // that no buffer is needed for no data.
    const Case cases[] = {
        {"small, whole", 100, 100, 1000, CopyResult::Complete, 100},
        {"small, short", 60, 100, 1000, CopyResult::ShortRead, 0},
        {"larger than the buffer, whole", 2500, 2500, 1000, CopyResult::Complete, 2500},
        {"larger than the buffer, short", 2400, 2500, 1000, CopyResult::ShortRead, 2000},
        {"empty", 0, 0, 0, CopyResult::Complete, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string source = pattern(c.sourceSize);
        writeFile(dir.at("source"), source);
        const auto from = host::openForReading(dir.at("source"));
        const auto to = host::createAlways(dir.at("target"));
        std::vector<char> buffer(c.bufferSize);
        std::uint64_t reported = 0;
        EXPECT_EQ(copyRecordAndData(record.data(), record.size(), *from, *to, c.count, buffer,
                                    [&](std::uint64_t bytes) {
                                        // Keeps the last figure told. It has to equal the data
                                        // written without the record: 2000 and not 2006 in the
                                        // last short row. Where nothing is told it stays 0.
                                        reported = bytes;
                                        return true;
                                    }),
                  c.result);
        to->close();
        EXPECT_EQ(readFile(dir.at("target")), record + source.substr(0, c.dataWritten));
        EXPECT_EQ(reported, c.dataWritten);
    }
}

TEST(CopyPiecePosix, FullDiskGivesAShortWrite)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a file size limit stands in for a full disk";
#else
    TempDir dir;
    writeFile(dir.at("source"), pattern(8000));
    const auto from = host::openForReading(dir.at("source"));
    const auto to = host::createAlways(dir.at("target"));
    std::vector<char> buffer(8000);
    // Declared outside the block so that the counts outlive the limit.
    host::PieceCopied copied;
    {
        // Lasts for the copy alone; the end of the block lifts it before the results are looked
        // at.
        const test::FileSizeLimit limit(5000);
        copied = host::copyPiece(*from, *to, 8000, buffer);
    }

    EXPECT_EQ(copied.read, 8000u);
    // Unlike a short read, which writes nothing of its piece, a short write leaves in the target
    // what fitted: 5000 of the 8000 bytes read. The two counts differ, which is how a caller can
    // tell.
    EXPECT_EQ(copied.written, 5000u);
    to->close();
    EXPECT_EQ(readFile(dir.at("target")), pattern(8000).substr(0, 5000));
#endif
}

} // namespace
} // namespace dromlet
