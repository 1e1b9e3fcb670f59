// Makes a folder tree from the input, packs it and unpacks the container
// into a fresh folder: every file comes back under its path with its bytes
// (an empty one empty), and nothing else appears. Names of up to 100 bytes,
// with or without a dot; a "/" in a name makes folders of the steps before
// it. The first path, in the scan's order (each folder in listing order, a
// subfolder's files where it is listed), that is longer than 80 bytes or
// that Windows would take as one with an earlier path, folder steps
// compared, stops the pack with its message, and the earlier container stays
// as it was. The check of a container that went whole finds nothing but the
// names that only Windows refuses, and each name holding a character Windows
// refuses in a name is among them.
//
// Input: repeated [name length][name][content length, 2 bytes LE][content].

#include "container/file_list.h"
#include "container/messages.h"
#include "container/pack.h"
#include "container/scan.h"
#include "container/unpack.h"
#include "container/verify.h"
#include "fuzz/container_model.h"
#include "fuzz/sandbox.h"
#include "host/name_codec.h"
#include "host/path_safety.h"
#include "host/utf8.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace dromlet;

namespace {

// The files of the tree, by path with "/" between its steps. Left out: a
// path with an empty, "." or ".." step, or a folder of dots and blanks only
// (which Windows takes for no name); one whose first step is a name the
// destination holds already (fuzz::kSubfolder, fuzz::kPlantedLink); one that
// would need a file where another one needs a folder.
std::map<std::string, std::string> folderFromInput(std::string_view input)
{
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    while (!input.empty()) {
        const std::size_t nameLength = static_cast<unsigned char>(input[0]) % 101;
        input.remove_prefix(1);
        std::string name(input.substr(0, nameLength));
        input.remove_prefix(name.size());
        std::size_t contentLength = 0;
        if (input.size() >= 2) {
            contentLength = static_cast<unsigned char>(input[0]) | static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8;
            input.remove_prefix(2);
        } else {
            input = {};
        }
        const std::string content(input.substr(0, contentLength));
        input.remove_prefix(content.size());

        for (char& c : name)
            if (c == '\\' || c == '\0') c = '_';
        // A name whose stored bytes would be read back as another name (not
        // UTF-8, or not held by the code page names are stored in) is refused
        // by the pack; the tree leaves it out.
        const std::optional<std::string> stored = host::storedNameBytes(name);
        if (!host::isValidUtf8(name) || !stored || host::readStoredName(*stored) != name) continue;
        std::vector<std::string> steps(1);
        for (const char c : name) {
            if (c == '/')
                steps.emplace_back();
            else
                steps.back() += c;
        }
        bool usable = true;
        std::string path;
        std::vector<std::string> on;
        if (steps.front() == fuzz::kSubfolder || steps.front() == fuzz::kPlantedLink) continue;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string& step = steps[i];
            if (step.empty() || step == "." || step == "..") usable = false;
            if (i + 1 < steps.size() && step.find_first_not_of(". ") == std::string::npos) usable = false;
            if (!path.empty()) on.push_back(path);
            path += (path.empty() ? "" : "/") + step;
        }
        if (!usable || files.count(path) || folders.count(path)) continue;
        if (std::any_of(on.begin(), on.end(), [&](const std::string& folder) { return files.count(folder) != 0; }))
            continue;
        folders.insert(on.begin(), on.end());
        files[path] = content;
    }
    return files;
}

// The order the folder lists its files in: ASCII letters as capitals, then
// shorter first, ties by bytes.
bool listedBefore(const std::string& a, const std::string& b)
{
    const auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    const auto key = [&](const std::string& s) {
        std::vector<int> k;
        for (const char c : s) k.push_back(upper(static_cast<unsigned char>(c)));
        return k;
    };
    const auto ka = key(a);
    const auto kb = key(b);
    const std::size_t n = std::min(ka.size(), kb.size());
    for (std::size_t i = 0; i < n; ++i)
        if (ka[i] != kb[i]) return ka[i] < kb[i];
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// The name Windows finds a file by: trailing dots and blanks dropped, ASCII
// letters as capitals; beyond ASCII the name-safety unit's case table, which
// has its own tests.
std::string windowsKey(std::string name)
{
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return host::windowsNameKey(name);
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// The entries of one folder of the tree: each name, and whether it is a folder.
using Folders = std::map<std::string, std::map<std::string, bool>>;

// The paths of the files the scan lists below `folder` ("" for the top), in
// its order: each folder in listing order, a subfolder's files where it is
// listed.
void rowsOf(const Folders& folders, const std::string& folder, std::vector<std::string>& rows)
{
    std::vector<std::string> names;
    for (const auto& [name, isFolder] : folders.at(folder)) names.push_back(name);
    std::sort(names.begin(), names.end(), listedBefore);
    for (const std::string& name : names) {
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (folders.at(folder).at(name))
            rowsOf(folders, path, rows);
        else
            rows.push_back(path);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::Sandbox sandbox;
    sandbox.reset({});
    const std::map<std::string, std::string> files =
        folderFromInput(std::string_view(reinterpret_cast<const char*>(data), size));
    Folders folders = {{"", {}}};
    for (const auto& [path, content] : files) {
        std::string at;
        std::size_t begin = 0;
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', begin)) {
            const std::string step = path.substr(begin, slash - begin);
            folders[at][step] = true;
            at = path.substr(0, slash);
            folders[at];
            begin = slash + 1;
        }
        folders[at][path.substr(begin)] = false;
        const std::string file = sandbox.source() + "/" + path;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        fuzz::writeWhole(file, content);
    }
    const std::string folder = sandbox.source() + "/";
    VectorFileList list;
    ScanDir(folder, list, {});
    // Names beyond ASCII are listed as Windows orders them (by their capital
    // letters' UTF-16 units), which the host's tests cover; the scan's own
    // order is taken for them, and predicted for ASCII names alone.
    std::vector<std::string> listed;
    rowsOf(folders, "", listed);
    const bool ascii = std::all_of(files.begin(), files.end(), [](const auto& file) {
        return std::all_of(file.first.begin(), file.first.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    });
    std::vector<std::string> scanned;
    for (int i = 1; i < list.count(); ++i) {
        std::string row = list.row(i);
        std::replace(row.begin(), row.end(), '\\', '/');
        scanned.push_back(row);
    }
    if (ascii && scanned != listed) fuzz::finding("the scan did not list the tree in its order");
    if (!ascii) listed = scanned;
    std::string refusal;
    std::set<std::string> fileKeys;
    std::set<std::string> folderKeys;
    for (const std::string& path : listed) {
        std::string stored = path;
        std::replace(stored.begin(), stored.end(), '/', '\\');
        // The path's key, step by step, and the keys of its folders.
        std::string key;
        std::vector<std::string> on;
        std::size_t begin = 0;
        for (std::size_t slash = path.find('/');; slash = path.find('/', begin)) {
            if (!key.empty() || begin > 0) key += '/';
            key += windowsKey(path.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin));
            if (slash == std::string::npos) break;
            on.push_back(key);
            begin = slash + 1;
        }
        // The container goes to Windows: a name Windows refuses, or whose
        // last dot or blank it drops, is refused on every host.
        const auto last = stored.substr(stored.find_last_of('\\') + 1);
        const bool endDropped = !last.empty() && (last.back() == '.' || last.back() == ' ') &&
                                last.find_first_not_of(". ") != std::string::npos;
        if (host::relativeNameRefusal(stored, host::NameRules::Windows) || endDropped)
            refusal = "refused on Windows";
        else if (stored.size() > 80)
            refusal = messages::nameTooLong(stored);
        else if (fileKeys.count(key) || folderKeys.count(key) ||
                 std::any_of(on.begin(), on.end(), [&](const std::string& folder) { return fileKeys.count(folder) != 0; }))
            refusal = messages::sameStoredName(stored);
        if (!refusal.empty()) break;
        fileKeys.insert(key);
        folderKeys.insert(on.begin(), on.end());
    }
    const std::map<std::string, std::string>& expected = files;

    const Result packed = PackFiles(folder, sandbox.container(), list, {});
    if (!refusal.empty()) {
        // The pack names every problem of the tree; the model knows the
        // first name that cannot be stored, which must stop it.
        if (packed.outcome != Outcome::Failed || packed.problems.empty())
            fuzz::finding("a name that cannot be stored did not stop the pack with its problems");
        if (!fuzz::readWhole(sandbox.container()).empty()) fuzz::finding("a stopped pack changed the container");
        sandbox.checkSurroundings();
        return 0;
    }
    if (packed != Result::done(messages::kPacked)) fuzz::finding("packing did not end with its success message");
    if (UnpackFile(sandbox.container(), sandbox.dest(), {}) != Result::done(messages::kUnpacked))
        fuzz::finding("unpacking did not end with its success message");

    sandbox.checkSurroundings();
    if (sandbox.destFiles() != expected) fuzz::finding("the files did not come back as they were");

    std::set<std::string> refusedOnWindows;
    verifyContainer(sandbox.container(), {}, [&](const VerifyFinding& f) {
        if (f.kind != VerifyFinding::Kind::RefusedName || !f.windowsOnly)
            fuzz::finding("the check of a container that went whole found more than names for Windows");
        refusedOnWindows.insert(f.name);
    });
    for (const auto& [path, content] : files) {
        std::string name = path;
        std::replace(name.begin(), name.end(), '/', '\\');
        const bool reserved = std::any_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
        });
        if (reserved && refusedOnWindows.count(name) == 0)
            fuzz::finding("a name with a character Windows refuses passed the check");
    }
    return 0;
}
