#pragma once

// A tree of the folders on this machine, for picking one. Its top node stands
// for the desktop: on POSIX hosts the file system root "/". Only folders are
// shown, hidden ones not; names only, no sizes or dates. It shows the folders
// as it read them and does not refresh by itself.

#include <QString>
#include <QTimer>
#include <QTreeView>

#include <stdexcept>

class QFileSystemModel;

namespace dromlet::qt {

// A path that names nothing. what() is the message for the user, in the local
// 8-bit encoding.
class FolderTreePathError : public std::runtime_error {
public:
    explicit FolderTreePathError(const QString& text);
};

class FolderTree : public QTreeView {
    Q_OBJECT
public:
    // Builds the tree with its top node expanded and selected.
    explicit FolderTree(QWidget* parent = nullptr);

    // The selected folder's path without a trailing separator ("/" itself
    // stays "/"); empty when nothing is selected.
    QString path() const;

    // Selects the folder `text` names, expands the folders above it, not the
    // folder itself, and scrolls it into view (again as the folders above it
    // load). "\" counts as "/"; a relative text is taken from the
    // current folder, as packing would take it. An existing item the tree
    // does not show (a file, a hidden folder or anything inside one) clears
    // the selection instead, with the folders above it expanded as far as
    // they are shown. Throws FolderTreePathError "Error setting path: "text""
    // when the text names nothing, leaving the tree as it was.
    void setPath(const QString& text);

    QFileSystemModel* fileSystemModel() const { return model_; }

protected:
    // The user taking the view over ends the scrolling to the preselected
    // folder.
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scrollToTarget();

    QFileSystemModel* model_;
    QString scrollTarget_;  // kept in view while the folders above it load
    QTimer scrollAgain_;    // one scroll for a burst of changes
};

} // namespace dromlet::qt
