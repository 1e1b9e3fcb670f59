// Names stored in a code page, or as UTF-8, as a container made on another
// host holds them: each comes back, lists and verifies under the name it was
// written as, on this host.

#include "container/listing.h"
#include "container/messages.h"
#include "container/pack.h"
#include "container/scan.h"
#include "container/unpack.h"
#include "container/verify.h"
#include "host/io_error.h"
#include "host/name_codec.h"
#include "host/path_syntax.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace dromlet {
namespace {

using test::ContainerBuilder;
using test::readFile;
using test::Recorder;
using test::TempDir;
using test::writeFile;

// Leaves the host's default code page chosen again, whatever a test chose.
class StoredNames : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(host::chooseNameCodePage(0)); }
};

std::vector<std::string> membersOf(const std::string& container, Result* end = nullptr)
{
    std::vector<std::string> names;
    const Result result = listMembers(container, [&](const std::string& name, std::uint64_t) { names.push_back(name); }, {});
    if (end) *end = result;
    return names;
}

// The records' stored names, as they are shown.
std::vector<std::string> fileNamesOf(const std::string& container)
{
    std::vector<std::string> names;
    listRecords(container, [&](const RecordInfo& record) { names.push_back(host::shownStoredName(record.fileName)); });
    return names;
}

// Paths here are UTF-8, as the programs hold them on every host.
std::filesystem::path utf8Path(std::string_view path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

void writeAt(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

std::string readAt(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Whether the file system here takes Greek and Cyrillic names (Wine in the
// C locale keeps none on the Unix side).
bool takesNamesBeyondAscii()
{
    TempDir dir;
    std::ofstream out(utf8Path(dir.at("Αλφα-Ж")));
    return out.good();
}

Result packFolder(const std::string& folder, const std::string& container)
{
    VectorFileList list;
    ScanDir(folder + host::folderSeparator(), list, {});
    Recorder recorder;
    return PackFiles(folder + host::folderSeparator(), container, list, recorder.feedback());
}

TEST_F(StoredNames, ContainerFromAnotherHostComesBackUnderItsNamesAndPacksToTheSameBytes)
{
    if (!takesNamesBeyondAscii()) GTEST_SKIP() << "this file system takes no such names here";
    struct Case {
        int codePage;
        std::string storedFile;    // as stored: the code page's bytes, or UTF-8
        std::string storedFolder;
        std::string file;          // the names they stand for
        std::string folder;
    };
    const std::vector<Case> cases = {
        // Windows with a Russian code page, and with a Greek one.
        {1251, "\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE0.bin", "\xEF\xE0\xEF\xEA\xE0", "Прошивка.bin", "папка"},
        {1253, "\xC1\xEB\xF6\xE1.txt", "\xE2\xE9\xE2\xEB\xDF\xE1", "Αλφα.txt", "βιβλία"},
        // fir on Linux, read where the code page is Russian: UTF-8 stays UTF-8.
        {1251, "Αλφα.txt", "папка", "Αλφα.txt", "папка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(host::chooseNameCodePage(c.codePage));
        TempDir dir;
        const std::string container = ContainerBuilder()
                                          .signature()
                                          .member("boot.img", "BOOT")
                                          .member(c.storedFile, "one")
                                          .member(c.storedFolder + "\\" + c.storedFile, "two")
                                          .bytes();
        writeFile(dir.at("c.fir"), container);

        const std::string inFolder = c.folder + "\\" + c.file;
        EXPECT_EQ(membersOf(dir.at("c.fir")), (std::vector<std::string>{"boot.img", c.file, inFolder}));
        EXPECT_EQ(fileNamesOf(dir.at("c.fir")), (std::vector<std::string>{"--", "boot.img", c.file, inFolder}));

        Recorder recorder;
        ASSERT_EQ(recorder.outcome(UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback())), Outcome::Done);
        EXPECT_EQ(recorder.members, (std::vector<std::string>{"boot.img", c.file, inFolder}));
        const std::filesystem::path out = utf8Path(dir.at("out"));
        EXPECT_EQ(readAt(out / utf8Path(c.file)), "one");
        EXPECT_EQ(readAt(out / utf8Path(c.folder) / utf8Path(c.file)), "two");

        // Where a pack here writes names in that code page, the folder it
        // made packs again into names of the very same bytes, and verifies
        // against that container.
        if (host::storedNameBytes(c.file) != c.storedFile) continue;
        ASSERT_EQ(packFolder(dir.at("out"), dir.at("again.fir")).outcome, Outcome::Done);
        const std::string again = readFile(dir.at("again.fir"));
        EXPECT_NE(again.find(c.storedFile + '\0'), std::string::npos);
        EXPECT_NE(again.find(c.storedFolder + "\\" + c.storedFile + '\0'), std::string::npos);
        // In the host's listing order.
        std::vector<std::string> packed = fileNamesOf(dir.at("again.fir"));
        std::vector<std::string> stored = fileNamesOf(dir.at("c.fir"));
        std::sort(packed.begin(), packed.end());
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(packed, stored);
        const VerifySummary summary = verifyAgainstFolder(
            dir.at("again.fir"), dir.at("out"), {}, [](const VerifyFinding& f) { ADD_FAILURE() << f.name; });
        EXPECT_TRUE(summary.sameAsPack);
    }
}

TEST_F(StoredNames, ByteTheCodePageDoesNotDefineIsRefusedNamingItsBytes)
{
    ASSERT_TRUE(host::chooseNameCodePage(1251));
    TempDir dir;
    writeFile(dir.at("c.fir"),
              ContainerBuilder().signature().member("ok.txt", "ok").member("bad\x98\xCF.txt", "bad").bytes());

    Result listed;
    EXPECT_EQ(membersOf(dir.at("c.fir"), &listed), std::vector<std::string>{"ok.txt"});
    EXPECT_EQ(listed.ioError, host::kErrPathNotFound);
    EXPECT_EQ(listed.path, "bad\\x98\\xCF.txt");
    EXPECT_EQ(fileNamesOf(dir.at("c.fir")), (std::vector<std::string>{"--", "ok.txt", "bad\\x98\\xCF.txt"}));

    Recorder recorder;
    const Result unpacked = UnpackFile(dir.at("c.fir"), dir.at("out"), recorder.feedback());
    EXPECT_EQ(unpacked.ioError, host::kErrPathNotFound);
    EXPECT_EQ(unpacked.path, dir.at("out") + host::folderSeparator() + "bad\\x98\\xCF.txt");
    // Refused before anything is written.
    EXPECT_FALSE(std::filesystem::exists(dir.at("out")));

    std::vector<VerifyFinding> findings;
    const VerifySummary summary =
        verifyContainer(dir.at("c.fir"), {}, [&](const VerifyFinding& f) { findings.push_back(f); });
    EXPECT_FALSE(summary.wouldUnpack);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, VerifyFinding::Kind::RefusedName);
    EXPECT_EQ(findings[0].refusal, host::NameRefusal::UndefinedByte);
    EXPECT_EQ(findings[0].name, "bad\\x98\\xCF.txt");
}

// A name is stored only as bytes that read back as that very name: one the
// code page cannot hold, one of bytes that are not UTF-8 (a Linux name),
// and code-page text that happens to be valid UTF-8 are refused by name, as
// names are shown, and a verify against the folder tells the pack's stop.
TEST_F(StoredNames, PackRefusesByNameWhatWouldNotReadBackAsItself)
{
    if (!takesNamesBeyondAscii()) GTEST_SKIP() << "this file system takes no such names here";
    struct Case {
        int codePage;
        std::string name;   // as the file system holds it
        std::string shown;  // as the refusal names it
        bool bytesOnly;     // a name only a host of byte names can hold
    };
    const std::vector<Case> cases = {
        {1251, "Αλφα.txt", "Αλφα.txt", false},
        // In code page 1252 its bytes are "Caf\xC3\xA9.txt", which read as "Café.txt".
        {1252, "CafÃ©.txt", "CafÃ©.txt", false},
        // Would read as "Пр.bin" in code page 1251, and as "Ïð.bin" in 1252.
        {0, "\xCF\xF0.bin", "\\xCF\\xF0.bin", true},
        // Undefined in code page 1251: a container its own unpack refuses.
        {0, "a\x98.txt", "a\\x98.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
#ifdef _WIN32
        if (c.bytesOnly) continue;
#endif
        ASSERT_TRUE(host::chooseNameCodePage(c.codePage));
        TempDir dir;
        const std::filesystem::path in = utf8Path(dir.at("in"));
        std::filesystem::create_directories(in);
        writeAt(in / "a.txt", "a");
        writeAt(c.bytesOnly ? in / std::filesystem::path(c.name) : in / utf8Path(c.name), "refused");

        // Named as it is, with the code page that cannot hold it.
        const Result packed = packFolder(dir.at("in"), dir.at("c.fir"));
        ASSERT_EQ(packed.problems.size(), 1u);
        EXPECT_EQ(packed.problems[0].kind, PackProblem::Kind::NotStorable);
        EXPECT_EQ(packed.problems[0].path, c.shown);
        EXPECT_EQ(packed.problems[0].codePage, c.codePage);
        EXPECT_FALSE(std::filesystem::exists(dir.at("c.fir")));

        writeFile(dir.at("c.fir"), ContainerBuilder().signature().member("a.txt", "a").bytes());
        std::vector<VerifyFinding> findings;
        const VerifySummary summary = verifyAgainstFolder(dir.at("c.fir"), dir.at("in"), {},
                                                          [&](const VerifyFinding& f) { findings.push_back(f); });
        EXPECT_EQ(summary.result.outcome, Outcome::Done);
        EXPECT_FALSE(summary.sameAsPack);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].kind, VerifyFinding::Kind::PackStops);
        EXPECT_TRUE(findings[0].message.ends_with(": " + c.shown)) << findings[0].message;
    }
}

// "Обновление_прошивки" fills the 32 bytes of its Ident in UTF-8, cutting
// "в" in two: the stored bytes stay, and the Ident reads without the cut
// letter.
TEST_F(StoredNames, IdentCutInsideALetterReadsAsUtf8WithoutIt)
{
    if (!takesNamesBeyondAscii()) GTEST_SKIP() << "this file system takes no such names here";
    ASSERT_TRUE(host::chooseNameCodePage(65001));
    TempDir dir;
    const std::filesystem::path in = utf8Path(dir.at("in"));
    std::filesystem::create_directories(in);
    writeAt(in / utf8Path("Обновление_прошивки.bin"), "new");
    ASSERT_EQ(packFolder(dir.at("in"), dir.at("c.fir")).outcome, Outcome::Done);

    std::vector<RecordInfo> records;
    listRecords(dir.at("c.fir"), [&](const RecordInfo& record) { records.push_back(record); });
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].ident, "Обновление_проши\xD0");
    EXPECT_EQ(records[1].identRead(), "Обновление_проши");
    EXPECT_EQ(host::shownStoredName(records[1].identRead()), "Обновление_проши");
}

TEST_F(StoredNames, NameLengthCountsTheBytesStored)
{
    if (!takesNamesBeyondAscii()) GTEST_SKIP() << "this file system takes no such names here";
    // 40 Cyrillic letters and ".txt": 44 bytes in code page 1251, 84 in
    // UTF-8, past the 80 the record holds.
    std::string name;
    for (int i = 0; i < 40; ++i) name += "ж";
    name += ".txt";
    TempDir dir;
    const std::filesystem::path in = utf8Path(dir.at("in"));
    std::filesystem::create_directories(in);
    writeAt(in / utf8Path(name), "long");

    ASSERT_TRUE(host::chooseNameCodePage(1251));
    EXPECT_EQ(packFolder(dir.at("in"), dir.at("c.fir")).outcome, Outcome::Done);
    EXPECT_EQ(membersOf(dir.at("c.fir")), std::vector<std::string>{name});

    ASSERT_TRUE(host::chooseNameCodePage(65001));
    const Result tooLong = packFolder(dir.at("in"), dir.at("u.fir"));
    ASSERT_EQ(tooLong.problems.size(), 1u);
    EXPECT_EQ(problemText(tooLong.problems[0], false), "Path too long to store (84 of 80 bytes): " + name);
}

} // namespace
} // namespace dromlet
