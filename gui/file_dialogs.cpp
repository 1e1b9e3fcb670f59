#include "gui/file_dialogs.h"

#include <QFileDialog>

#include <utility>

namespace dromlet::gui {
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

} // namespace dromlet::gui
