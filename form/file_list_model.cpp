/*
 * Guards the rows with one mutex, so that the work can append while the window collects; `taken_`
 * counts the rows from the front that takeNew has already given out.
 */
#include "form/file_list_model.h"

#include <stdexcept>

namespace dromlet::form {

int FileListModel::count() const
{
    const std::lock_guard lock(mutex_);
    return static_cast<int>(rows_.size());
}

std::string FileListModel::row(int index) const
{
    const std::lock_guard lock(mutex_);
    // The negative test comes first, as the cast would turn -1 into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return rows_[static_cast<std::size_t>(index)];
}

void FileListModel::append(const std::string& name)
{
    const std::lock_guard lock(mutex_);
    rows_.push_back(name);
}

void FileListModel::clear()
{
    const std::lock_guard lock(mutex_);
    rows_.clear();
    // Left as it was, it would point past the end of the emptied rows.
    taken_ = 0;
}

std::vector<std::string> FileListModel::takeNew()
{
    const std::lock_guard lock(mutex_);
    // Copies, so the rows stay readable through row().
    std::vector<std::string> fresh(rows_.begin() + static_cast<std::ptrdiff_t>(taken_), rows_.end());
    taken_ = rows_.size();
    return fresh;
}

} // namespace dromlet::form
