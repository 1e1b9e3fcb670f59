// Makes a folder from the input, packs it and unpacks the container into a
// fresh folder: every file with content comes back with its name cut at 80
// bytes and its bytes, and nothing else appears. Names of up to 100 bytes,
// with or without a dot, and no separator. Two names that agree in their
// first 80 bytes would be stored alike: the pack then stops with its message
// and the earlier container stays as it was.
//
// Input: repeated [name length][name][content length, 2 bytes LE][content].

#include "container/engine.h"
#include "container/file_list.h"
#include "container/messages.h"
#include "fuzz/sandbox.h"

#include <cstddef>
#include <cstdint>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::Sandbox sandbox;
    sandbox.reset({});
    const std::map<std::string, std::string> files =
        folderFromInput(std::string_view(reinterpret_cast<const char*>(data), size));
    std::map<std::string, std::string> expected;
    std::set<std::string> stored;
    std::string sameName;
    for (const auto& [name, content] : files) {
        fuzz::writeWhole(sandbox.source() + "/" + name, content);
        const std::string storedName = name.substr(0, 80);
        if (!stored.insert(storedName).second) sameName = storedName;
        // An empty member is stored without data, and such a record makes no file.
        if (!content.empty()) expected[storedName] = content;
    }

    std::vector<std::string> shown;
    Feedback feedback;
    feedback.message = [&](const std::string& text) { shown.push_back(text); };
    const std::string folder = sandbox.source() + "\\";
    VectorFileList list;
    ScanDir(folder, list, {});
    const Outcome packed = PackFiles(folder, sandbox.container(), list, feedback);
    if (!sameName.empty()) {
        if (packed != Outcome::Stopped || shown != std::vector<std::string>{messages::sameStoredName(sameName)})
            fuzz::finding("two files stored alike did not stop the pack with its message");
        if (!fuzz::readWhole(sandbox.container()).empty()) fuzz::finding("a stopped pack changed the container");
        sandbox.checkSurroundings();
        return 0;
    }
    if (packed != Outcome::Done || shown != std::vector<std::string>{messages::kPacked})
        fuzz::finding("packing did not end with its success message");
    shown.clear();
    if (UnpackFile(sandbox.container(), sandbox.dest(), feedback) != Outcome::Done ||
        shown != std::vector<std::string>{messages::kUnpacked})
        fuzz::finding("unpacking did not end with its success message");

    sandbox.checkSurroundings();
    if (sandbox.destFiles() != expected) fuzz::finding("the files did not come back as they were");
    return 0;
}
