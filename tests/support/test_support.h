#pragma once

#include "container/feedback.h"
#include "container/result.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dromlet {

// How a failed expectation shows a result.
void PrintTo(const Result& result, std::ostream* out);

namespace test {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path without a trailing separator.
    const std::string& path() const { return path_; }
    // A path inside the folder, joined with the host's separator.
    std::string at(std::string_view name) const;
    // The names in the folder, sorted, hidden ones included.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

// The names in `folder`, sorted, hidden ones included.
std::vector<std::string> namesIn(const std::string& folder);

void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);
void makeReadOnly(const std::string& path);

// The Windows code of the host::IoError that `action` throws; 0 when it
// throws none.
int errorCodeOf(const std::function<void()>& action);
// The Windows code of the input/output error `result` ended with; 0 when it
// ended otherwise.
int errorCodeOf(const Result& result);

#ifndef _WIN32
// While it lives, writes past `limit` bytes come back short, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t savedSoft_ = 0;
    void (*previousHandler_)(int) = nullptr;
};
#endif

// Every entry under a folder, by relative path: a file with its bytes, a link
// with its target, a folder as such. Links are never followed.
using Tree = std::map<std::string, std::string>;
// How a file larger than 1 MiB shows: by its size and a checksum of its
// bytes, read in pieces; or, for a large sparse file that nothing may touch,
// by its size and identity (the file itself and when it was last written),
// without reading it.
enum class LargeFiles { ByContent, ByIdentity };
Tree treeOf(const std::string& top, LargeFiles large = LargeFiles::ByContent);

#ifndef _WIN32
// The user without privileges tests run as under root: "nobody".
inline constexpr unsigned kUnprivilegedUser = 65534;

// Runs `action` as a user without privileges: in a child process under the
// user "nobody" when this process is root, here otherwise. Returns what
// `action` returns; a child that dies otherwise gives -1.
int asUnprivilegedUser(const std::function<int()>& action);
#endif

// Catches what the engine tells as it works and the messages its results
// end with, in order.
struct Recorder {
    std::vector<std::string> messages;
    std::vector<std::string> members;
    int errorCode = 0;  // of the input/output error the last result ended with
    std::string errorPath;  // and the path it concerns
    Feedback feedback();
    // Keeps the result's message, where it has one, each of its pack
    // problems in words (in the catalogue's keys), and its input/output
    // error's code, and gives its outcome.
    Outcome outcome(const Result& result);
};

// A container built record by record, for readers' tests.
class ContainerBuilder {
public:
    ContainerBuilder& signature();
    // A record with `size` in its size field and `fileName` in its name field
    // (cut or NUL-terminated like the packer does), followed by `data`.
    ContainerBuilder& member(std::string_view fileName, std::string_view data);
    ContainerBuilder& record(std::int32_t size, std::string_view fileName);
    ContainerBuilder& raw(std::string_view bytes);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// One 152-byte record written out by hand: the size little-endian, then each
// field's bytes at its offset, zeros elsewhere.
std::string recordBytes(std::uint32_t size, std::string_view kind, std::string_view ident, std::string_view fileName);

// DROMLET_WORKER_THREADS set to `count` for as long as it lives; what it was
// before (or nothing) afterwards.
class WorkerThreads {
public:
    explicit WorkerThreads(int count);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace test
} // namespace dromlet
