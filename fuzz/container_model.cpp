#include "fuzz/container_model.h"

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

// Follows the steps of folder + "\" + name from the folder. Empty steps
// stay where they are; a step into kSubfolder is the only other one
// that leads anywhere, since nothing creates folders; a step through the
// planted link is refused while it is there. Returns the error code the file
// cannot be made with, or 0 and its path relative to the folder.
int resolve(const std::vector<std::string>& parts, bool linkThere, std::string& path)
{
    std::string at;
    for (std::size_t step = 0; step < parts.size(); ++step) {
        const std::string& part = parts[step];
        const bool last = step + 1 == parts.size();
        const bool intoSubfolder = at.empty() && part == kSubfolder;
        if (part.empty()) continue;
        if (!last) {
            if (at.empty() && part == kPlantedLink && linkThere) return kAccessDenied;
            if (!intoSubfolder) return kInvalidFilename;
            at = part;
        } else {
            if (intoSubfolder) return kAccessDenied;
            path = at.empty() ? part : at + "/" + part;
        }
    }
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

ModelUnpack unpackInto(const ModelWalk& walk)
{
    ModelUnpack result;
    for (std::size_t i = 0; i < walk.records.size(); ++i) {
        const ModelRecord& record = walk.records[i];
        if (isSignature(record)) continue;
        const std::vector<std::string> parts = components(record.fileName);
        // Refused before anything is created: no name, no file name after
        // the last separator, a step up out of the folder or a step that
        // names the folder it stands in.
        if (record.fileName.empty() || parts.back().empty()) {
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
        result.errorCode = resolve(parts, result.files.count(kPlantedLink) == 0, path);
        if (result.errorCode != 0) return result;
        result.files[path] = walk.data[i];
    }
    return result;
}

bool unpacksWholeIntoEmpty(const ModelWalk& walk)
{
    if (walk.end != ModelEnd::Whole) return false;
    std::set<std::string> files;
    for (const ModelRecord& record : walk.records) {
        if (isSignature(record)) continue;
        std::string file;
        for (const std::string& part : components(record.fileName)) {
            if (part.empty()) continue;
            if (part == ".." || part == "." || !file.empty()) return false;
            file = part;
        }
        if (record.fileName.empty() || record.fileName.back() == '/' || record.fileName.back() == '\\') return false;
        if (!files.insert(file).second) return false;
    }
    return true;
}

} // namespace dromlet::fuzz
