#include "gui/list_box_file_list.h"

#include <QListWidget>
#include <QTimer>

#include <stdexcept>

namespace dromlet::gui {
namespace {
constexpr int kNameBytesRole = Qt::UserRole;
}

int ListBoxFileList::count() const
{
    flush();
    return list_->count();
}

std::string ListBoxFileList::row(int index) const
{
    flush();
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
    auto item = std::make_unique<QListWidgetItem>(QString::fromLocal8Bit(bytes));
    item->setData(kNameBytesRole, bytes);
    pending_.push_back(std::move(item));
    // The first row after a pause goes in at once; the rows held back follow
    // within a period, also when no further row comes to push them.
    if (!sinceFlush_.isValid() || sinceFlush_.hasExpired(kBatchPeriodMs))
        flush();
    else if (pending_.size() == 1)
        flushLater();
}

void ListBoxFileList::clear()
{
    pending_.clear();
    list_->clear();
}

void ListBoxFileList::flushLater()
{
    // Made on first use, when this adapter has its final place.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { flush(); });
    }
    timer_->start(kBatchPeriodMs);
}

void ListBoxFileList::flush() const
{
    for (auto& item : pending_) list_->addItem(item.release());
    pending_.clear();
    sinceFlush_.start();
}

} // namespace dromlet::gui
