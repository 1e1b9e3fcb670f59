// copyPiece against whichever backend was built: the same bytes and counts as
// a read followed by a write, whether the kernel moves the bytes or not. And
// the record with its data, written at once or one after the other.

#include "container/data_copy.h"
#include "host/file_system.h"
#include "host/io_error.h"
#include "host/test_hooks.h"
#include "tests/support/test_support.h"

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
        // Gives what is left when that is less than count, and 0 at the end. The subtraction is
        // unsigned, so position_ must not pass the size; seek does not check this.
        const std::size_t n = std::min(count, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t write(const void*, std::size_t) override { return 0; }
    std::uint64_t size() override { return bytes_.size(); }
    void seek(std::uint64_t offset) override { position_ = static_cast<std::size_t>(offset); }
    void close() override {}
    // Both versions are the same fixed value, so this source never looks changed during a copy.
    host::FileVersion openedVersion() override { return {bytes_.size(), 0, 0}; }
    host::FileVersion version() override { return openedVersion(); }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // i * 7 alone would repeat every 256 bytes; i / 251 shifts it, so that misplaced blocks show
    // up. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 in a char.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST(CopyPiece, CopiesPieceByPieceAndWritesNothingOfAPieceCutShort)
{
    // Two whole pieces of 1000 and a last one of 500.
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
        // Moves the target's position to 4 first, so copyPiece has to write where the target
        // stands and not at its start.
        ASSERT_EQ(to->write("head", 4), 4u);
        std::vector<char> buffer(1000);

        for (int piece = 0; piece < 2; ++piece) {
            const host::PieceCopied copied = host::copyPiece(*from, *to, 1000, buffer);
            EXPECT_EQ(copied.read, 1000u);
            EXPECT_EQ(copied.written, 1000u);
        }
        // The count read tells the caller that the piece was short; its 500 bytes are reported but
        // stay out of the target.
        const host::PieceCopied last = host::copyPiece(*from, *to, 1000, buffer);
        EXPECT_EQ(last.read, 500u);
        EXPECT_EQ(last.written, 0u);
        // The target goes on where the last whole piece ended.
        EXPECT_EQ(to->size(), 2004u);
        ASSERT_EQ(to->write("tail", 4), 4u);
        to->close();
        EXPECT_EQ(readFile(dir.at("target")), "head" + source.substr(0, 2000) + "tail");
    }
}

TEST(GatheringWriter, WritesRecordsAndDataInOrderAndStopsAtAShortRead)
{
    // Each case adds a record with 100 bytes, then the case's member, then
    // another record with 100 bytes, through a buffer of 1000 bytes.
    const std::string record = "RECORD";
    struct Case {
        const char* name;
        std::size_t sourceSize;
        // What the caller announces. A sourceSize below it makes the source end early, which is
        // the short read.
        std::uint64_t count;
        CopyResult result;
        std::size_t dataWritten;  // of the case's member, when it was whole
    };
    // In the third case the first record and its data take 106 bytes of the buffer, and the
    // member's record 6 more. With 882 bytes of data that makes 994, which leaves room for exactly
    // the next 6-byte record but not for the data behind it.
    const Case cases[] = {
        {"small, whole", 300, 300, CopyResult::Complete, 300},
        {"small, short", 60, 300, CopyResult::ShortRead, 0},
        {"filling what is left of the buffer", 994 - 106 - 6, 994 - 106 - 6, CopyResult::Complete, 994 - 106 - 6},
        {"larger than the buffer, whole", 2500, 2500, CopyResult::Complete, 2500},
        {"larger than the buffer, short", 2400, 2500, CopyResult::ShortRead, 0},
        {"empty", 0, 0, CopyResult::Complete, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string before = pattern(100);
        const std::string source = pattern(c.sourceSize);
        writeFile(dir.at("before"), before);
        writeFile(dir.at("source"), source);
        writeFile(dir.at("after"), before);
        const auto to = host::createAlways(dir.at("target"));
        std::vector<char> buffer(1000);
        GatheringWriter writer(*to, buffer);
        std::vector<std::uint64_t> reported;
        // Keeps each reported amount. Only the first and last are checked below, both from the
        // 100-byte members, so the number of reports for the member between them is left open.
        const CopyProgress progress = [&](std::uint64_t bytes) {
            reported.push_back(bytes);
            return true;
        };
        // The opened source is a temporary that is gone once this statement ends, so add must have
        // taken all the data it needs before it returns.
        EXPECT_EQ(writer.add(record.data(), record.size(), *host::openForReading(dir.at("before")), 100, progress),
                  CopyResult::Complete);
        const CopyResult result =
            writer.add(record.data(), record.size(), *host::openForReading(dir.at("source")), c.count, progress);
        EXPECT_EQ(result, c.result);
        // After a short read nothing more is added or flushed, and the target's content is not
        // checked.
        if (result == CopyResult::Complete) {
            EXPECT_EQ(writer.add(record.data(), record.size(), *host::openForReading(dir.at("after")), 100, progress),
                      CopyResult::Complete);
            // Has to come before the file is read back, as records and small data may still be
            // waiting in the buffer.
            EXPECT_EQ(writer.flush(), CopyResult::Complete);
            to->close();
            EXPECT_EQ(readFile(dir.at("target")), record + before + record + source + record + before);
            EXPECT_EQ(reported.front(), 100u);
            EXPECT_EQ(reported.back(), 100u);
        }
    }
}

TEST(CopyPiecePosix, WritePastTheFileSizeLimitFailsNamingTheFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a file size limit";
#else
    TempDir dir;
    writeFile(dir.at("source"), pattern(8000));
    const auto from = host::openForReading(dir.at("source"));
    const auto to = host::createAlways(dir.at("target"));
    std::vector<char> buffer(8000);
    int code = 0;
    std::string path;
    {
        // Set only after the 8000-byte source is written, which would itself exceed the limit, and
        // confined to this block so that the checks below run without it.
        const test::FileSizeLimit limit(5000);
        try {
            host::copyPiece(*from, *to, 8000, buffer);
        } catch (const host::IoError& error) {
            code = error.code();
            path = error.path();
        }
    }
    EXPECT_EQ(code, host::kErrFileTooLarge);
    // The error has to name the target, not the source. Had nothing been thrown, path would still
    // be empty and this would fail.
    EXPECT_EQ(path, dir.at("target"));
#endif
}

} // namespace
} // namespace dromlet
