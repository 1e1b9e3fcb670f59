// Makes a folder from the input, packs it and unpacks the container into a
// fresh folder: every file with content comes back with the same name and
// bytes, and nothing else appears. Only names the record can hold are made:
// at most 80 bytes, with a dot (the record stores base name, "." and
// extension), and no separator.
//
// Input: repeated [name length][name][content length, 2 bytes LE][content].

#include "container/engine.h"
#include "container/file_list.h"
#include "container/messages.h"
#include "fuzz/sandbox.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace dromlet;

namespace {

std::map<std::string, std::string> folderFromInput(std::string_view input)
{
    std::map<std::string, std::string> files;
    while (!input.empty()) {
        const std::size_t nameLength = static_cast<unsigned char>(input[0]) % 81;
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
        if (name.find('.') == std::string::npos || name == "." || name == ".." || files.count(name)) continue;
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
    for (const auto& [name, content] : files) {
        fuzz::writeWhole(sandbox.source() + "/" + name, content);
        // An empty member is stored without data, and such a record makes no file.
        if (!content.empty()) expected[name] = content;
    }

    std::vector<std::string> shown;
    Feedback feedback;
    feedback.message = [&](const std::string& text) { shown.push_back(text); };
    const std::string folder = sandbox.source() + "\\";
    VectorFileList list;
    ScanDir(folder, list, {});
    if (PackFiles(folder, sandbox.container(), list, feedback) != Outcome::Done ||
        shown != std::vector<std::string>{messages::kPacked})
        fuzz::finding("packing did not end with its success message");
    shown.clear();
    if (UnpackFile(sandbox.container(), sandbox.dest(), feedback) != Outcome::Done ||
        shown != std::vector<std::string>{messages::kUnpacked})
        fuzz::finding("unpacking did not end with its success message");

    sandbox.checkSurroundings();
    if (sandbox.destFiles() != expected) fuzz::finding("the files did not come back as they were");
    return 0;
}
