#include "gui/folder_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QStringList>

namespace dromlet::gui {

namespace {

const QString kTop = QStringLiteral("/");

// Whether the tree lists this item: a folder whose own name is not hidden.
bool isShown(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && (path == kTop || !info.isHidden());
}

} // namespace

FolderTreePathError::FolderTreePathError(const QString& text)
    : std::runtime_error(QStringLiteral("Error setting path: \"%1\"").arg(text).toLocal8Bit().toStdString())
{
}

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this))
{
    model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    // A chooser renames nothing: picking a folder must not be able to move it.
    model_->setReadOnly(true);
    model_->setRootPath(kTop);
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Folders load in the background: scroll a preselected folder into view
    // once the rows above it are there.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
        if (scrollTarget_.isEmpty() || QFileInfo(scrollTarget_).path() != folder)
            return;
        const QModelIndex index = model_->index(scrollTarget_);
        scrollTarget_.clear();
        if (index.isValid())
            scrollTo(index);
    });

    const QModelIndex top = model_->index(kTop);
    expand(top);
    setCurrentIndex(top);
}

QString FolderTree::path() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    QString path = model_->filePath(rows.first());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void FolderTree::setPath(const QString& text)
{
    QString wanted = text;
    wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    wanted = QDir::cleanPath(QDir::current().absoluteFilePath(wanted));
    if (!QFileInfo::exists(wanted))
        throw FolderTreePathError(text);

    // Walk down from the top: every shown folder above the target is
    // expanded; the first item the tree does not show ends the walk.
    QStringList parts = wanted.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = kTop;
    QModelIndex above = model_->index(kTop);
    bool shown = true;
    for (const QString& part : parts) {
        const QString next = current == kTop ? kTop + part : current + QLatin1Char('/') + part;
        if (!isShown(next)) {
            shown = false;
            break;
        }
        expand(above);
        current = next;
        above = model_->index(current);
    }

    if (!shown) {
        expand(above);
        scrollTarget_.clear();
        selectionModel()->clear();
        return;
    }
    if (path() == current)
        return;
    setCurrentIndex(above);
    scrollTarget_ = current == kTop ? QString() : current;
    scrollTo(above);
}

} // namespace dromlet::gui
