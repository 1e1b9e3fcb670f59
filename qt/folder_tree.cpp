#include "qt/folder_tree.h"

#include "text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>

namespace dromlet::qt {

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
    : std::runtime_error(text::trFormat("Error setting path: \"%1\"", {text.toLocal8Bit().toStdString()}))
{
}

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this))
{
    model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    // A chooser renames nothing: picking a folder must not be able to move it.
    model_->setReadOnly(true);
    // The tree shows the folders as they were when it read them, and does
    // not refresh by itself.
    model_->setOption(QFileSystemModel::DontWatchForChanges);
    model_->setRootPath(kTop);
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Folders load in the background, and every folder that loads or gets
    // sorted moves the rows below it: the preselected folder is scrolled to
    // again after each such change, until the user moves the view.
    scrollAgain_.setSingleShot(true);
    scrollAgain_.setInterval(0);
    connect(&scrollAgain_, &QTimer::timeout, this, &FolderTree::scrollToTarget);
    const auto rowsMoved = [this] {
        if (!scrollTarget_.isEmpty()) scrollAgain_.start();
    };
    connect(model_, &QFileSystemModel::directoryLoaded, this, rowsMoved);
    connect(model_, &QFileSystemModel::rowsInserted, this, rowsMoved);
    connect(model_, &QFileSystemModel::layoutChanged, this, rowsMoved);
    const auto userScrolled = [this] { scrollTarget_.clear(); };
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, userScrolled);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, userScrolled);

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
    scrollToTarget();
}

void FolderTree::scrollToTarget()
{
    if (scrollTarget_.isEmpty()) return;
    const QModelIndex index = model_->index(scrollTarget_);
    if (index.isValid()) scrollTo(index, PositionAtCenter);
}

void FolderTree::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // Only now has the view its height to centre the folder in.
    if (!scrollTarget_.isEmpty()) scrollAgain_.start();
}

void FolderTree::mousePressEvent(QMouseEvent* event)
{
    scrollTarget_.clear();
    QTreeView::mousePressEvent(event);
}

void FolderTree::keyPressEvent(QKeyEvent* event)
{
    scrollTarget_.clear();
    QTreeView::keyPressEvent(event);
}

void FolderTree::wheelEvent(QWheelEvent* event)
{
    scrollTarget_.clear();
    QTreeView::wheelEvent(event);
}

} // namespace dromlet::qt
