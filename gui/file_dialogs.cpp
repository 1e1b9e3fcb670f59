#include "gui/file_dialogs.h"

#include <QFileDialog>

#include <utility>

namespace dromlet::gui {
namespace {

// Outer optional: whether a hook is set; inner: the answer it gives.
std::optional<std::optional<QString>> nextOpenFile;
std::optional<std::optional<QString>> nextFolder;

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

std::optional<QString> askFolder(QWidget* parent, const QString& startFolder)
{
    if (nextFolder) return *std::exchange(nextFolder, std::nullopt);
    const QString folder = QFileDialog::getExistingDirectory(parent, QString(), startFolder);
    if (folder.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(folder);
}

void setNextOpenFile(std::optional<QString> answer)
{
    nextOpenFile.emplace(std::move(answer));
}

void setNextFolder(std::optional<QString> answer)
{
    nextFolder.emplace(std::move(answer));
}

void resetDialogHooks()
{
    nextOpenFile.reset();
    nextFolder.reset();
}

} // namespace dromlet::gui
