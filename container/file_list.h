#pragma once

#include <string>
#include <vector>

namespace dromlet {

// The ordered rows that the folder scan writes and the packer reads: row 0
// the folder's "..", then each file's path relative to the folder, steps
// joined by "\". The window's work fills a model that its list box shows,
// `fir` a plain vector.
class FileList {
public:
    virtual ~FileList() = default;
    virtual int count() const = 0;
    virtual std::string row(int index) const = 0;
    virtual void append(const std::string& name) = 0;
    virtual void clear() = 0;
    // Appends `names` in order, as one batch where that is cheaper.
    virtual void appendRows(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) append(name);
    }
};

class VectorFileList final : public FileList {
public:
    int count() const override { return static_cast<int>(rows_.size()); }
    std::string row(int index) const override { return rows_.at(static_cast<std::size_t>(index)); }
    void append(const std::string& name) override { rows_.push_back(name); }
    void clear() override { rows_.clear(); }
    const std::vector<std::string>& rows() const { return rows_; }

private:
    std::vector<std::string> rows_;
};

} // namespace dromlet
