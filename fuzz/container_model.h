#pragma once

// What a container's bytes should lead to, worked out apart from the engine's
// own reader so that the fuzz targets can hold the engine to it.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dromlet::fuzz {

struct ModelRecord {
    std::uint64_t offset = 0;
    std::int32_t size = 0;
    std::string kind;
    std::string ident;
    std::string fileName;
};

// How reading the records ends.
enum class ModelEnd {
    Whole,     // the last record's data ends the file
    Damaged,   // the file ends inside a record, or a size is negative
    DataShort, // a size runs past the end of the file
};

struct ModelWalk {
    std::vector<ModelRecord> records;  // every whole record before the end
    std::vector<std::string> data;     // the data of each of them
    ModelEnd end = ModelEnd::Whole;
};

ModelWalk walkRecords(std::string_view container);

// The one subfolder a fresh destination holds: a member may step into it,
// or into folders the unpack makes, but not take its place.
inline constexpr const char* kSubfolder = "sub";

// A link the destination holds beside kSubfolder, planted to lead out of
// it: no name may step through it, and a member of its own name replaces
// the link itself.
inline constexpr const char* kPlantedLink = "up";

// What unpacking into a fresh folder, empty but for kSubfolder and
// kPlantedLink, should do.
struct ModelUnpack {
    // 0 when the records end the run (see ModelWalk::end); otherwise the
    // input/output error code the run stops with.
    int errorCode = 0;
    // The files the folder should hold afterwards, by path relative to it
    // with "/" between the steps.
    std::map<std::string, std::string> files;
};

ModelUnpack unpackInto(const ModelWalk& walk);

// Whether unpacking into an empty folder ends done with every member a file
// of its own (no damage, no refused name, no name that is a file and a
// folder, no two members with the same name), by the rules every host
// applies.
bool unpacksWholeIntoEmpty(const ModelWalk& walk);

} // namespace dromlet::fuzz
