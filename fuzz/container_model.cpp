#include "fuzz/container_model.h"

#include "host/name_codec.h"

#include <optional>
#include <set>

namespace dromlet::fuzz {
namespace {

constexpr std::size_t kRecord = 152;

std::string textField(std::string_view record, std::size_t offset, std::size_t width)
{
    const std::string_view field = record.substr(offset, width);
    return std::string(field.substr(0, field.find('\0')));
}

std::int32_t littleEndian32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
}

std::vector<std::string> components(const std::string& name)
{
    std::vector<std::string> parts(1);
    for (const char c : name) {
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

constexpr int kInvalidFilename = 3;
constexpr int kAccessDenied = 5;
constexpr int kNotAFolder = 267;

// Follows the steps of folder + "\" + name from the folder, which holds
// `folders` (kSubfolder and those made on the way to earlier members' files)
// and `files`. Empty steps stay where they are; a missing folder on the way
// is made; a step through the planted link, while it is there, is refused,
// and so is a file where a folder must be, or a folder where the file must
// be. Returns the error code the file cannot be made with, or 0 and its path
// relative to the folder, with the folders it needs added.
int resolve(const std::vector<std::string>& parts, const std::map<std::string, std::string>& files,
            std::set<std::string>& folders, std::string& path)
{
    std::string at;
    std::vector<std::string> made;
    for (std::size_t step = 0; step < parts.size(); ++step) {
        const std::string& part = parts[step];
        if (part.empty()) continue;
        const std::string here = at.empty() ? part : at + "/" + part;
        if (step + 1 < parts.size()) {
            if (here == kPlantedLink && files.count(kPlantedLink) == 0) return kAccessDenied;
            if (files.count(here) != 0) return kNotAFolder;
            made.push_back(here);
            at = here;
        } else {
            if (folders.count(here) != 0) return kAccessDenied;
            path = here;
        }
    }
    folders.insert(made.begin(), made.end());
    return 0;
}

// Every record but the signature makes a file, an empty one too.
bool isSignature(const ModelRecord& record)
{
    return record.size == 0 && record.kind == "Header" && record.ident == "FirFileSignature" &&
           record.fileName == "--";
}

} // namespace

ModelWalk walkRecords(std::string_view container)
{
    ModelWalk walk;
    std::uint64_t at = 0;
    while (at < container.size()) {
        if (container.size() - at < kRecord) {
            walk.end = ModelEnd::Damaged;
            return walk;
        }
        const std::string_view record = container.substr(at, kRecord);
        const std::int32_t size = littleEndian32(record);
        if (size < 0) {
            walk.end = ModelEnd::Damaged;
            return walk;
        }
        const std::uint64_t left = container.size() - at - kRecord;
        if (static_cast<std::uint64_t>(size) > left) {
            walk.end = ModelEnd::DataShort;
            return walk;
        }
        walk.records.push_back({at, size, textField(record, 8, 32), textField(record, 40, 32), textField(record, 72, 80)});
        walk.data.emplace_back(container.substr(at + kRecord, static_cast<std::size_t>(size)));
        at += kRecord + static_cast<std::uint64_t>(size);
    }
    return walk;
}

namespace {

// What unpacking writes, member by member, until the first member it cannot
// write.
ModelUnpack writeInTurn(const ModelWalk& walk)
{
    ModelUnpack result;
    std::set<std::string> folders = {kSubfolder};
    for (std::size_t i = 0; i < walk.records.size(); ++i) {
        const ModelRecord& record = walk.records[i];
        if (isSignature(record)) continue;
        // The name the stored bytes stand for; bytes that stand for none
        // are refused as an invalid name.
        const std::optional<std::string> name = host::readStoredName(record.fileName);
        if (!name) {
            result.errorCode = kInvalidFilename;
            return result;
        }
        const std::vector<std::string> parts = components(*name);
        // Refused before anything is created: no name, no file name after
        // the last separator, a step up out of the folder or a step that
        // names the folder it stands in.
        if (name->empty() || parts.back().empty()) {
            result.errorCode = kInvalidFilename;
            return result;
        }
        for (const auto& part : parts) {
            if (part == ".." || part == ".") {
                result.errorCode = kInvalidFilename;
                return result;
            }
        }
        std::string path;
        result.errorCode = resolve(parts, result.files, folders, path);
        if (result.errorCode != 0) return result;
        result.files[path] = walk.data[i];
    }
    return result;
}

} // namespace

ModelUnpack unpackInto(const ModelWalk& walk)
{
    // Every member's target is looked at before the first byte: one that
    // cannot be written stops the unpack with nothing written.
    ModelUnpack result = writeInTurn(walk);
    if (result.errorCode != 0) result.files.clear();
    return result;
}

bool unpacksWholeIntoEmpty(const ModelWalk& walk)
{
    if (walk.end != ModelEnd::Whole) return false;
    std::set<std::string> files;
    std::set<std::string> folders;
    for (const ModelRecord& record : walk.records) {
        if (isSignature(record)) continue;
        const std::optional<std::string> name = host::readStoredName(record.fileName);
        if (!name || name->empty() || name->back() == '/' || name->back() == '\\') return false;
        std::string file;
        std::vector<std::string> on;
        for (const std::string& part : components(*name)) {
            if (part.empty()) continue;
            if (part == ".." || part == ".") return false;
            if (!file.empty()) on.push_back(file);
            file = file.empty() ? part : file + "/" + part;
        }
        // One name cannot be a file and a folder, nor two members' file.
        for (const std::string& folder : on)
            if (files.count(folder) != 0) return false;
        if (folders.count(file) != 0 || !files.insert(file).second) return false;
        folders.insert(on.begin(), on.end());
    }
    return true;
}

} // namespace dromlet::fuzz
