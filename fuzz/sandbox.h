#pragma once

// A private folder tree for one fuzz process, laid out so that a member that
// escapes its destination folder shows up:
//
//   root/keep.txt            must stay as it is
//   root/container.fir       the input
//   root/source/             emptied before every input, for packing
//   root/outer/keep.txt      must stay as it is
//   root/outer/dest/         emptied before every input, but for
//   root/outer/dest/sub/     one empty subfolder
//   root/outer/dest/up       and a link to root/outer, planted

#include <map>
#include <string>
#include <string_view>

namespace dromlet::fuzz {

// Reports a broken expectation as a crash, which is what libFuzzer records.
[[noreturn]] void finding(const std::string& what);

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Native paths, as the engine is handed them on this host.
    std::string container() const { return root_ + "/container.fir"; }
    std::string dest() const { return root_ + "/outer/dest"; }
    std::string source() const { return root_ + "/source"; }

    // Writes the container and leaves the destination and the source empty.
    void reset(std::string_view containerBytes);

    // Every file of the destination's tree, by relative path with "/", with
    // its bytes; the planted link, while it is one, is left out. A link or
    // anything else that is neither a folder nor a regular file is a
    // finding, and so is a missing subfolder.
    std::map<std::string, std::string> destFiles() const;

    // A finding when anything beside the destination was created, removed or
    // changed.
    void checkSurroundings() const;

private:
    std::string root_;
};

std::string readWhole(const std::string& path);
void writeWhole(const std::string& path, std::string_view bytes);

} // namespace dromlet::fuzz
