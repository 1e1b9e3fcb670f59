/*
 * Gives the tests their scaffolding: temporary folders, file helpers, snapshots of a folder tree,
 * containers built byte by byte and a recorder for what the engine reports. TempDir, FileSizeLimit
 * and WorkerThreads change the disk or process-wide state in their constructors and undo it in
 * their destructors, so their scope decides how long the change lasts. treeOf turns a folder into
 * a map of strings, so comparing a snapshot from before an action with one from after shows what
 * changed. ContainerBuilder's methods all append through raw and return the builder, so calls
 * chain in file order.
 */
#include "tests/support/test_support.h"

#include "container/fir_entry_header.h"
#include "host/io_error.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace dromlet {

void PrintTo(const Result& result, std::ostream* out)
{
    // Indexed by the outcome's numeric value, so the names must stand in the enumerators' order,
    // and a new outcome needs its name here or the lookup runs past the end.
    static const char* const kOutcomes[] = {"Done", "Failed", "Interrupted", "Blank"};
    *out << kOutcomes[static_cast<int>(result.outcome)] << " \"" << result.message << '"';
    if (result.isIoError()) *out << " I/O error " << result.ioError << " at \"" << result.path << '"';
}

namespace test {

TempDir::TempDir()
{
    std::random_device random;
    for (;;) {
        const fs::path candidate = fs::temp_directory_path() / ("dromlet-test-" + std::to_string(random()));
        // False means the name is already taken, so another random number is tried; other failures
        // throw and end the loop.
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
}

TempDir::~TempDir()
{
    // Errors go here because an exception leaving a destructor would end the test program.
    std::error_code ignored;
    // Read-only files and folders made by a test must not keep it from going.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow,
                        ignored);
    fs::remove_all(path_, ignored);
}

std::string TempDir::at(std::string_view name) const
{
    return (fs::path(path_) / name).string();
}

std::vector<std::string> TempDir::names() const
{
    return namesIn(path_);
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The iterator gives entries in no fixed order, so sorting is what lets tests compare the list
    // with a literal one.
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    // An empty file sets the failbit on `content`, which does no harm: str() still gives an empty
    // string.
    content << in.rdbuf();
    return content.str();
}

void makeReadOnly(const std::string& path)
{
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

int errorCodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const host::IoError& error) {
        // Exceptions of other types pass through to the caller.
        return error.code();
    }
    return 0;
}

int errorCodeOf(const Result& result)
{
    return result.isIoError() ? result.ioError : 0;
}

#ifndef _WIN32
FileSizeLimit::FileSizeLimit(std::uint64_t limit)
{
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    savedSoft_ = current.rlim_cur;
    // Ignored before the limit drops: by default this signal ends the process, while ignored it
    // lets the write past the limit fail with an error instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes. The hard one stays, so the destructor can raise the soft one
    // again without privileges.
    current.rlim_cur = static_cast<rlim_t>(limit);
    ::setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = static_cast<rlim_t>(savedSoft_);
    ::setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, previousHandler_);
}
#endif

namespace {

// A large file as the tree shows it without reading it: its size, the file
// it is and when it was last written.
std::string identityOf(const std::string& path)
{
    std::ostringstream identity;
    identity << fs::file_size(path) << " bytes, written "
             << fs::last_write_time(path).time_since_epoch().count();
#ifndef _WIN32
    struct stat st {};
    // The device and inode numbers tell a file from another put in its place with the same size
    // and time.
    if (::stat(path.c_str(), &st) == 0) identity << ", file " << st.st_dev << ':' << st.st_ino;
#endif
    return identity.str();
}

// A file's bytes as the tree shows them: whole when small, else its size and
// a checksum read in pieces, so that a large sparse member costs no memory,
// or its size and identity.
std::string contentOf(const std::string& path, LargeFiles large)
{
    constexpr std::uintmax_t kWhole = 1 << 20;
    if (fs::file_size(path) <= kWhole) return readFile(path);
    if (large == LargeFiles::ByIdentity) return identityOf(path);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> piece(kWhole);
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    std::uint64_t size = 0;
    // The last read usually comes back short and fails, so gcount keeps its bytes. A file of 2.5
    // MiB takes two full pieces, then one of 524288 bytes, and the next read gives 0 and ends the
    // loop.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            hash = (hash ^ static_cast<unsigned char>(piece[static_cast<std::size_t>(i)])) * 1099511628211ull;
        size += static_cast<std::uint64_t>(in.gcount());
    }
    return std::to_string(size) + " bytes, checksum " + std::to_string(hash);
}

} // namespace

Tree treeOf(const std::string& top, LargeFiles large)
{
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().lexically_relative(top).generic_string();
        // Links are tested first because is_directory and is_regular_file look at a link's target.
        if (it->is_symlink())
            tree[path] = "link to " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            tree[path] = "folder";
        else if (it->is_regular_file())
            tree[path] = "file: " + contentOf(it->path().string(), large);
        else
            tree[path] = "special";
    }
    return tree;
}

#ifndef _WIN32
int asUnprivilegedUser(const std::function<int()>& action)
{
    // Without root the action runs in this process. Under root it runs in a forked copy, so what
    // it changes in memory is lost to the caller and only the low 8 bits of its result come back:
    // 256 would arrive as 0.
    if (::geteuid() != 0) return action();
    const pid_t child = ::fork();
    if (child == 0) {
        // The user goes last, since giving up root also gives up the right to change the groups.
        // 255 reports a failure here, and an exception from the action too.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedUser) != 0 || ::setuid(kUnprivilegedUser) != 0)
            ::_exit(255);
        int result = 255;
        try {
            result = action();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    // A child killed by a signal has no exit status, so it gives -1, as a failed fork does.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
#endif

Feedback Recorder::feedback()
{
    Feedback feedback;
    // The callback holds `this`, so the recorder must outlive the feedback and stay where it is.
    feedback.member = [this](const std::string& name, std::uint64_t) { members.push_back(name); };
    return feedback;
}

Outcome Recorder::outcome(const Result& result)
{
    if (!result.message.empty()) messages.push_back(result.message);
    for (const PackProblem& problem : result.problems) messages.push_back(problemText(problem, false));
    // Overwritten by each result, while messages pile up over several.
    errorCode = errorCodeOf(result);
    errorPath = result.isIoError() ? result.path : std::string();
    return result.outcome;
}

ContainerBuilder& ContainerBuilder::signature()
{
    FirEntryHeader header;
    // The counted length keeps the closing NUL, which a view made from the bare literal would
    // drop: six letters and the NUL make 7.
    CopyToArray(std::string_view("Header\0", 7), header.kind());
    CopyToArray(std::string_view("FirFileSignature\0", 17), header.ident());
    CopyToArray(std::string_view("--\0", 3), header.fileName());
    return raw(std::string_view(header.data(), fir_layout::kRecordSize));
}

ContainerBuilder& ContainerBuilder::member(std::string_view fileName, std::string_view data)
{
    // The size field always matches the data here; record followed by raw makes a container where
    // they disagree.
    record(static_cast<std::int32_t>(data.size()), fileName);
    return raw(data);
}

ContainerBuilder& ContainerBuilder::record(std::int32_t size, std::string_view fileName)
{
    FirEntryHeader header;
    header.setSize(size);
    CopyToArray(std::string(fileName) + '\0', header.fileName());
    return raw(std::string_view(header.data(), fir_layout::kRecordSize));
}

ContainerBuilder& ContainerBuilder::raw(std::string_view bytes)
{
    bytes_.append(bytes);
    return *this;
}

std::string recordBytes(std::uint32_t size, std::string_view kind, std::string_view ident, std::string_view fileName)
{
    std::string bytes(152, '\0');
    // Lowest byte first: 0x0102 gives 02 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    // Each replace swaps equal lengths, so the record stays at 152 bytes as long as the name has
    // at most 80. A kind or ident over 32 bytes would run into the next field.
    bytes.replace(8, kind.size(), kind);
    bytes.replace(40, ident.size(), ident);
    bytes.replace(72, fileName.size(), fileName);
    return bytes;
}

namespace {

constexpr const char* kWorkerThreads = "DROMLET_WORKER_THREADS";

// Sets the variable, or removes it for nothing.
void setWorkerThreads(const std::optional<std::string>& value)
{
#ifdef _WIN32
    ::_putenv_s(kWorkerThreads, value ? value->c_str() : "");
#else
    if (value)
        ::setenv(kWorkerThreads, value->c_str(), 1);
    else
        ::unsetenv(kWorkerThreads);
#endif
}

} // namespace

WorkerThreads::WorkerThreads(int count)
{
    // Copied before the variable is set, as setting it may invalidate the pointer. An unset
    // variable leaves `saved_` empty, which makes the destructor remove it again.
    if (const char* value = std::getenv(kWorkerThreads)) saved_ = value;
    setWorkerThreads(std::to_string(count));
}

WorkerThreads::~WorkerThreads()
{
    setWorkerThreads(saved_);
}

} // namespace test
} // namespace dromlet
