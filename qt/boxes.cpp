#include "qt/boxes.h"

#include "form/unpack_question.h"
#include "host/io_error.h"
#include "text/text.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QWindow>

#include <utility>

namespace dromlet::qt {
namespace {

BoxHook nextMessageHook;
BoxHook nextErrorHook;
QuestionHook nextQuestionHook;
QuestionHook nextReplaceHook;

bool takeHook(BoxHook& pending, const QString& text)
{
    if (!pending) return false;
    BoxHook hook = std::exchange(pending, nullptr);
    hook(text);
    return true;
}

// Qt sizes a box by its text alone: a short text gives a box whose title bar
// cuts the title off behind the window manager's buttons.
void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(widthForTitle(box.windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Makes the box belong to `owner` once it is placed: without a parent the box
// is centred on the screen, not on the window, and as the owner's transient
// window it stays in front of it, so a click on the owner cannot hide it.
// With `toFront`, the owner's window comes to the front as the box shows, and
// the box once it is on the screen (a window manager takes only a window it
// manages to the front).
class Ownership final : public QObject {
public:
    Ownership(QWidget& box, QWidget* owner, ToFront toFront)
        : box_(box), owner_(owner), toFront_(std::move(toFront))
    {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shown after it was placed and before it is mapped.
        if (watched == &box_ && event->type() == QEvent::Show && box_.windowHandle()) {
            if (owner_) box_.windowHandle()->setTransientParent(owner_->window()->windowHandle());
            if (toFront_) {
                if (owner_) toFront_(owner_->window());
                box_.windowHandle()->installEventFilter(this);
            }
        }
        if (toFront_ && watched == box_.windowHandle() && event->type() == QEvent::Expose &&
            box_.windowHandle()->isExposed()) {
            box_.windowHandle()->removeEventFilter(this);
            toFront_(&box_);
        }
        return false;
    }

private:
    QWidget& box_;
    QWidget* owner_;
    ToFront toFront_;
};

void runBox(QMessageBox::Icon icon, const QString& text, QWidget* owner, const ToFront& toFront, const QString& details)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::NoButton);
    // What the text concerns and why, under it; the text stays as it is.
    if (!details.isEmpty()) box.setInformativeText(details);
    const Ownership ownership(box, owner, toFront);
    fitTitle(box);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    // Named by the program, as every other text: Qt's own name would follow
    // Qt's catalogues and the desktop's theme, not the chosen language.
    ok->setText(QString::fromUtf8(text::tr("OK")));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

int widthForTitle(const QString& title)
{
    // Title bars commonly draw in a bold face, and hold up to three buttons
    // of about 32 px and an icon beside the title.
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int kTitleBarExtras = 4 * 32 + 16;
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
}

void showMessage(const QString& text, QWidget* owner, const ToFront& toFront, const QString& details)
{
    if (takeHook(nextMessageHook, text)) return;
    runBox(QMessageBox::NoIcon, text, owner, toFront, details);
}

QString errorBoxText(const QString& text)
{
    // The rule is about the last byte of the 8-bit text: any byte of a
    // non-ASCII character counts as coming after ".".
    return QString::fromLocal8Bit(host::withFullStop(text.toLocal8Bit().toStdString()));
}

void showError(const QString& text, QWidget* owner, const ToFront& toFront, const QString& details)
{
    const QString shown = errorBoxText(text);
    if (takeHook(nextErrorHook, shown)) return;
    runBox(QMessageBox::Critical, shown, owner, toFront, details);
}

bool askYesNo(const QString& text, QWidget* owner)
{
    if (nextQuestionHook) return std::exchange(nextQuestionHook, nullptr)(text);
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No);
    const Ownership ownership(box, owner, {});
    fitTitle(box);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8(text::tr("&Yes")));
    box.button(QMessageBox::No)->setText(QString::fromUtf8(text::tr("&No")));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

bool askToReplace(const QString& text, QWidget* owner, const ToFront& toFront)
{
    if (nextReplaceHook) return std::exchange(nextReplaceHook, nullptr)(text);
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("replaceQuestion"));
    const Ownership ownership(box, owner, toFront);
    fitTitle(box);
    QPushButton* replace = box.addButton(QString::fromUtf8(text::tr(form::kReplaceButton)), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QString::fromUtf8(text::tr(form::kCancelButton)), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == replace;
}

void setNextReplaceHook(QuestionHook hook)
{
    nextReplaceHook = std::move(hook);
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

// ---- the file-open dialog

namespace {

// Outer optional: whether a hook is set; inner: the answer it gives.
std::optional<std::optional<QString>> nextOpenFile;

} // namespace

std::optional<QString> askOpenFile(QWidget* parent, const QString& lastPath)
{
    if (nextOpenFile) return *std::exchange(nextOpenFile, std::nullopt);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a new container is named here too
    if (!lastPath.isEmpty()) dialog.selectFile(lastPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

void setNextOpenFile(std::optional<QString> answer)
{
    nextOpenFile.emplace(std::move(answer));
}

void resetDialogHooks()
{
    nextOpenFile.reset();
}

} // namespace dromlet::qt
