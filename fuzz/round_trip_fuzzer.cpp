// Makes a folder from the input, packs it and unpacks the container into a
// fresh folder: every file comes back under its name with its bytes (an empty
// one empty), and nothing else appears. Names of up to 100 bytes, with or
// without a dot, and no separator. The first name, in listing order, that is
// longer than 80 bytes or that Windows would take as one with an earlier name
// stops the pack with its message, and the earlier container stays as it was.
// The check of a container that went whole finds nothing but the names that
// only Windows refuses, and each name holding a character Windows refuses in
// a name is among them.
//
// Input: repeated [name length][name][content length, 2 bytes LE][content].

#include "container/file_list.h"
#include "container/messages.h"
#include "container/pack.h"
#include "container/scan.h"
#include "container/unpack.h"
#include "container/verify.h"
#include "fuzz/sandbox.h"
#include "host/path_safety.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace dromlet;

namespace {

std::map<std::string, std::string> folderFromInput(std::string_view input)
{
    std::map<std::string, std::string> files;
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
            if (c == '/' || c == '\\' || c == '\0') c = '_';
        if (name.empty() || name == "." || name == ".." || files.count(name)) continue;
        files[name] = content;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::Sandbox sandbox;
    sandbox.reset({});
    const std::map<std::string, std::string> files =
        folderFromInput(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> listed;
    for (const auto& [name, content] : files) {
        fuzz::writeWhole(sandbox.source() + "/" + name, content);
        listed.push_back(name);
    }
    std::sort(listed.begin(), listed.end(), listedBefore);
    std::string refusal;
    std::set<std::string> keys;
    for (const std::string& name : listed) {
        if (name.size() > 80)
            refusal = messages::nameTooLong(name);
        else if (!keys.insert(windowsKey(name)).second)
            refusal = messages::sameStoredName(name);
        if (!refusal.empty()) break;
    }
    const std::map<std::string, std::string>& expected = files;

    const std::string folder = sandbox.source() + "/";
    VectorFileList list;
    ScanDir(folder, list, {});
    const Result packed = PackFiles(folder, sandbox.container(), list, {});
    if (!refusal.empty()) {
        if (packed != Result::failed(refusal))
            fuzz::finding("a name that cannot be stored did not stop the pack with its message");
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
    for (const auto& [name, content] : files) {
        const bool reserved = std::any_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
        });
        if (reserved && refusedOnWindows.count(name) == 0)
            fuzz::finding("a name with a character Windows refuses passed the check");
    }
    return 0;
}
