/*
 * Shows the message, error and question boxes, each blocking its caller until it is answered,
 * unless a hook is waiting for that kind of box. A hook serves one box and is then gone. Setting
 * another replaces the one still waiting, and setting null drops it.
 */
#include "gui/message_box.h"

#include "host/io_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace dromlet::gui {
namespace {

BoxHook nextMessageHook;
BoxHook nextErrorHook;
QuestionHook nextQuestionHook;

bool takeHook(BoxHook& pending, const QString& text)
{
    if (!pending) return false;
    // The slot is emptied before the call, so a hook may set its successor or open another box
    // without meeting itself again.
    BoxHook hook = std::exchange(pending, nullptr);
    hook(text);
    return true;
}

void runBox(QMessageBox::Icon icon, const QString& text)
{
    // No parent: the box is centred on the screen, not on the window.
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::NoButton);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    // Return, Esc and the close box all end the box the same way.
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void showMessage(const QString& text)
{
    if (takeHook(nextMessageHook, text)) return;
    runBox(QMessageBox::NoIcon, text);
}

QString errorBoxText(const QString& text)
{
    // The rule is about the last byte of the 8-bit text: any byte of a
    // non-ASCII character counts as coming after ".".
    return QString::fromLocal8Bit(host::withFullStop(text.toLocal8Bit().toStdString()));
}

void showError(const QString& text)
{
    // The full stop is added first, so a hook sees the text exactly as the box would show it.
    const QString shown = errorBoxText(text);
    if (takeHook(nextErrorHook, shown)) return;
    runBox(QMessageBox::Critical, shown);
}

bool askYesNo(const QString& text)
{
    if (nextQuestionHook) return std::exchange(nextQuestionHook, nullptr)(text);
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    // Esc and the close box count as No; only a chosen Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

void setNextMessageHook(BoxHook hook)
{
    nextMessageHook = std::move(hook);
}

void setNextErrorHook(BoxHook hook)
{
    nextErrorHook = std::move(hook);
}

void setNextQuestionHook(QuestionHook hook)
{
    nextQuestionHook = std::move(hook);
}

} // namespace dromlet::gui
