// The main window's side of the form logic: the texts, states and boxes that
// MainForm reads and sets, in Qt.

#include "qt/main_window.h"

#include "qt/boxes.h"
#include "qt/folder_chooser.h"
#include "qt/form_window.h"
#include "qt/hotkey.h"
#include "qt/launcher_entry.h"
#include "qt/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

namespace dromlet::qt {

QWidget* TForm1::control(form::form1::Id control) const
{
    return controls_->at<QWidget>(control);
}

std::string TForm1::text(form::form1::Id which) const
{
    QWidget* widget = control(which);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return bytes(edit->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return bytes(group->title());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return bytes(button->text());
    return {};
}

void TForm1::setText(form::form1::Id which, const std::string& text)
{
    const QString shown = fromBytes(text);
    QWidget* widget = control(which);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(shown);
    if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(shown);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(shown);
}

bool TForm1::checked(form::form1::Id which) const
{
    const auto* button = qobject_cast<QAbstractButton*>(control(which));
    return button && button->isChecked();
}

void TForm1::setChecked(form::form1::Id which, bool checked)
{
    // The buttons' signals fire the handlers, as a click would.
    if (auto* button = qobject_cast<QAbstractButton*>(control(which))) button->setChecked(checked);
}

bool TForm1::enabled(form::form1::Id which) const
{
    return control(which)->isEnabled();
}

void TForm1::setEnabled(form::form1::Id which, bool enabled)
{
    control(which)->setEnabled(enabled);
}

form::ListBox& TForm1::listBox()
{
    return files_;
}

void TForm1::selectRow(int row)
{
    files_.flush();
    lb1->setCurrentRow(row);
    lb1->scrollToItem(lb1->item(row));
}

void TForm1::setProgress(int permille)
{
    progressBar->setValue(permille);
    // The bar repaints by itself only once the value has moved by a whole
    // percent from the one it last painted, so its text could lag behind
    // the share the title shows.
    progressBar->update();
}

void TForm1::setTitle(const std::string& title)
{
    setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

void TForm1::setTaskProgress(form::TaskProgress state, int permille)
{
    // The launcher entry has no failed state: it only shows progress.
    if (state == form::TaskProgress::Working)
        launcher_->showProgress(static_cast<double>(permille) / form::kProgressRange);
    else
        launcher_->hideProgress();
}

std::function<void(QWidget*)> TForm1::toFront()
{
    if (!startedByHotkey_) return {};
    return [this](QWidget* window) { hotkey_->bringToFront(window); };
}

void TForm1::showMessage(const std::string& text, const std::string& details)
{
    qt::showMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), this, toFront(),
                    QString::fromUtf8(details.data(), static_cast<qsizetype>(details.size())));
}

void TForm1::showError(const std::string& text, const std::string& details)
{
    qt::showError(fromBytes(text), this, toFront(), fromBytes(details));
}

std::optional<std::string> TForm1::askOpenFile(const std::string& initial)
{
    if (const auto chosen = qt::askOpenFile(this, fromBytes(initial))) return bytes(*chosen);
    return std::nullopt;
}

std::optional<std::string> TForm1::chooseFolder(const std::string& folder)
{
    std::optional<std::string> chosen;
    // The chooser frees itself when closed; exec() returns after that.
    Form2 = new TForm2(fromBytes(folder));
    connect(Form2, &TForm2::folderChosen, this, [&chosen](const QString& text) { chosen = bytes(text); });
    Form2->exec();
    return chosen;
}

bool TForm1::askYesNo(const std::string& text)
{
    return qt::askYesNo(fromBytes(text), this);
}

bool TForm1::askToReplace(const std::string& text)
{
    return qt::askToReplace(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), this, toFront());
}

void TForm1::requestClose()
{
    QWidget::close();
}

void TForm1::post(std::function<void()> task)
{
    posted_.push(std::move(task));
    // Queued by name: the call carries nothing but this window, and is
    // dropped with the window's other events when it goes first.
    QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
}

void TForm1::runPosted()
{
    posted_.runOldest();
}

void TForm1::setBusyCursor(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool TForm1::claimHotkey()
{
    return hotkey_->claim(this);
}

void TForm1::releaseHotkey()
{
    hotkey_->release();
}

} // namespace dromlet::qt
