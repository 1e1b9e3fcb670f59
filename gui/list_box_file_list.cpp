#include "gui/list_box_file_list.h"

#include <QListWidget>

#include <stdexcept>

namespace dromlet::gui {
namespace {
constexpr int kNameBytesRole = Qt::UserRole;
}

int ListBoxFileList::count() const
{
    return list_->count();
}

std::string ListBoxFileList::row(int index) const
{
    const QListWidgetItem* item = list_->item(index);
    if (!item) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    const QVariant bytes = item->data(kNameBytesRole);
    if (bytes.isValid()) {
        const QByteArray name = bytes.toByteArray();
        return std::string(name.constData(), static_cast<std::size_t>(name.size()));
    }
    return item->text().toLocal8Bit().toStdString();
}

void ListBoxFileList::append(const std::string& name)
{
    const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    auto* item = new QListWidgetItem(QString::fromLocal8Bit(bytes));
    item->setData(kNameBytesRole, bytes);
    list_->addItem(item);
}

void ListBoxFileList::clear()
{
    list_->clear();
}

} // namespace dromlet::gui
