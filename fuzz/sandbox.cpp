/*
 * Keeps a throwaway folder tree on disk for the fuzz targets and reports a failed check by
 * aborting the process. The constructor makes the tree once, with two files of known text outside
 * the destination; reset() then renews the destination and the source and writes a new container
 * before a run. Afterwards destFiles() reads back what the destination holds, and
 * checkSurroundings() compares the names and the two known files around it. That check expects the
 * container to exist, so reset() has to come first.
 */
#include "fuzz/sandbox.h"

#include "fuzz/container_model.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace dromlet::fuzz {
namespace {

constexpr std::string_view kKeep = "left alone\n";

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

} // namespace

// Callers rely on this not returning. The abort runs no destructors, so the sandbox folder stays
// on disk after a finding.
void finding(const std::string& what)
{
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) finding("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeWhole(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a write that fails late shows in the test below.
    out.close();
    if (!out) finding("cannot write " + path);
}

Sandbox::Sandbox()
{
    std::string pattern = (fs::temp_directory_path() / "dromlet-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) finding("cannot make a sandbox folder");
    root_ = pattern;
    fs::create_directories(dest() + "/" + kSubfolder);
    fs::create_directory(source());
    writeWhole(root_ + "/keep.txt", kKeep);
    writeWhole(root_ + "/outer/keep.txt", kKeep);
}

Sandbox::~Sandbox()
{
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void Sandbox::reset(std::string_view containerBytes)
{
    fs::remove_all(dest());
    fs::create_directories(dest() + "/" + kSubfolder);
    // The target is relative to the link's own folder, so a file made through it lands beside the
    // destination, where checkSurroundings() sees the new name.
    fs::create_directory_symlink("..", dest() + "/" + kPlantedLink);
    fs::remove_all(source());
    fs::create_directory(source());
    writeWhole(container(), containerBytes);
}

std::map<std::string, std::string> Sandbox::destFiles() const
{
    std::map<std::string, std::string> files;
    const auto collect = [&](const auto& self, const std::string& folder, const std::string& prefix) -> void {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // A member that took the link's name is a regular file by now, so it is not skipped
            // here and gets collected.
            if (prefix.empty() && name == kPlantedLink && entry.is_symlink()) continue;
            // Folders the unpack made on the way to a member's file.
            if (entry.is_directory() && !entry.is_symlink()) {
                self(self, entry.path().string(), prefix + name + "/");
                continue;
            }
            if (!entry.is_regular_file() || entry.is_symlink())
                finding("not a regular file in the folder: " + prefix + name);
            files[prefix + name] = readWhole(entry.path().string());
        }
    };
    // symlink_status does not follow links, so a link to a folder in the subfolder's place counts
    // as gone.
    if (!fs::is_directory(fs::symlink_status(dest() + "/" + kSubfolder))) finding("the subfolder is gone");
    collect(collect, dest(), "");
    return files;
}

void Sandbox::checkSurroundings() const
{
    if (namesIn(root_) != std::set<std::string>{"container.fir", "keep.txt", "outer", "source"})
        finding("something was created or removed beside the folder's parent");
    if (namesIn(root_ + "/outer") != std::set<std::string>{"dest", "keep.txt"})
        finding("something was created or removed beside the folder");
    if (readWhole(root_ + "/keep.txt") != kKeep || readWhole(root_ + "/outer/keep.txt") != kKeep)
        finding("a file outside the folder was changed");
}

} // namespace dromlet::fuzz
