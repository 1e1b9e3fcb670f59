#pragma once

// The window's list box, which the form shows the engine's file list in.

#include "form/front_end.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

namespace dromlet::qt {

// Each row shows its text in the local 8-bit encoding and keeps the name's
// own bytes beside it when the text is not the name itself, or may not give
// it back (escaped, or not valid in that encoding): the packer reading the
// row back gets the same file's name, never the shown text. Rows put in by
// other code read back as their shown text.
//
// Appended rows reach the list box in batches, at most kBatchPeriodMs apart:
// the list box lays out all of its rows again after every insertion it sees,
// so one by one a large folder would cost time in the square of its size.
// Reading the list through this adapter, or flush(), puts every row in; the
// event loop does so a period after the last row at the latest.
class ListBoxFileList final : public form::ListBox {
public:
    static constexpr int kBatchPeriodMs = 40;

    explicit ListBoxFileList(QListWidget* list) : list_(list) {}

    int count() const override;
    std::string name(int index) const override;
    void append(const std::string& name, const std::string& shown) override;
    void clear() override;
    // One row that cannot be chosen, drawn greyed; no name of the list.
    void showNote(const std::string& why) override;
    // The rows go in at once, in one insertion.
    void appendRows(const std::vector<std::string>& names, const std::vector<std::string>& shown) override;

    // Puts the rows still held back into the list box.
    void flush() const;

private:
    void flushLater();

    QListWidget* list_;
    bool note_ = false;  // the list holds a note instead of rows
    std::unique_ptr<QTimer> timer_;
    // The rows held back: their texts, and the bytes of those whose text
    // may not give them back, by their place among the held-back rows.
    mutable QStringList pendingNames_;
    mutable std::vector<std::pair<qsizetype, QByteArray>> pendingBytes_;
    mutable QElapsedTimer sinceFlush_;
};

} // namespace dromlet::qt
