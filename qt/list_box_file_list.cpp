#include "qt/list_box_file_list.h"

#include "text/text.h"

#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace dromlet::qt {
namespace {
constexpr int kNameBytesRole = Qt::UserRole;
}

int ListBoxFileList::count() const
{
    flush();
    return note_ ? 0 : list_->count();
}

std::string ListBoxFileList::name(int index) const
{
    flush();
    const QListWidgetItem* item = list_->item(index);
    if (!item) throw std::out_of_range(text::trFormat("List index out of bounds (%1)", {std::to_string(index)}));
    const QVariant bytes = item->data(kNameBytesRole);
    if (bytes.isValid()) {
        const QByteArray name = bytes.toByteArray();
        return std::string(name.constData(), static_cast<std::size_t>(name.size()));
    }
    return item->text().toLocal8Bit().toStdString();
}

void ListBoxFileList::append(const std::string& name, const std::string& shown)
{
    // A plain ASCII name shown as itself reads back from its text, whatever
    // the local encoding; only the others keep their bytes beside it.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && shown == name) {
        pendingNames_.append(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    } else {
        pendingBytes_.emplace_back(pendingNames_.size(), QByteArray(name.data(), static_cast<qsizetype>(name.size())));
        pendingNames_.append(QString::fromLocal8Bit(shown.data(), static_cast<qsizetype>(shown.size())));
    }
    // The first row after a pause goes in at once; the rows held back follow
    // within a period, also when no further row comes to push them.
    if (!sinceFlush_.isValid() || sinceFlush_.hasExpired(kBatchPeriodMs))
        flush();
    else if (pendingNames_.size() == 1)
        flushLater();
}

void ListBoxFileList::appendRows(const std::vector<std::string>& names, const std::vector<std::string>& shown)
{
    for (std::size_t i = 0; i < names.size(); ++i) append(names[i], shown[i]);
    flush();
}

void ListBoxFileList::clear()
{
    pendingNames_.clear();
    pendingBytes_.clear();
    list_->clear();
    note_ = false;
}

void ListBoxFileList::showNote(const std::string& why)
{
    clear();
    auto* item = new QListWidgetItem(QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())));
    // Neither chosen nor taken for a name: drawn as a disabled row is. The
    // whole text shows on hovering, where the list is narrower than it.
    item->setFlags(Qt::NoItemFlags);
    item->setToolTip(item->text());
    list_->addItem(item);
    note_ = true;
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
    if (!pendingNames_.isEmpty()) {
        // One insertion for the whole batch: the list box then lays out once.
        const int first = list_->count();
        list_->addItems(pendingNames_);
        for (const auto& [index, bytes] : pendingBytes_)
            list_->item(first + static_cast<int>(index))->setData(kNameBytesRole, bytes);
        pendingNames_.clear();
        pendingBytes_.clear();
    }
    sinceFlush_.start();
}

} // namespace dromlet::qt
