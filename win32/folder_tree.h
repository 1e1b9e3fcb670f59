#pragma once

// The folder chooser's tree of the folders on this machine. Its top node
// stands for the desktop; below it are the drives and the desktop's own
// folders. Only folders are shown, hidden ones not, and a folder's
// subfolders are read when it is first expanded.

#include <deque>
#include <stdexcept>
#include <string>

#include <windows.h>
#include <commctrl.h>

namespace dromlet::win32 {

// A path that names nothing; what() is the message for the user, in the
// local 8-bit encoding.
class FolderTreePathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FolderTree {
public:
    // Fills the tree view `tree` with its top node expanded and selected.
    explicit FolderTree(HWND tree);

    // The selected folder's path: without a trailing "\" except for a drive
    // ("C:\"); the desktop's folder for the top node; empty when nothing is
    // selected.
    std::string path() const;

    // Selects the folder `text` names and expands the folders above it, not
    // the folder itself; a relative text is taken from the current folder.
    // An existing item the tree does not show (a file, a hidden folder or
    // anything inside one) clears the selection instead. Throws
    // FolderTreePathError "Error setting path: "text"" when the text names
    // nothing, leaving the tree as it was.
    void setPath(const std::string& text);

    // Brings the selected folder into view.
    void showSelection() const;

    // The tree view's notifications, as its parent receives them; gives the
    // result for WM_NOTIFY.
    LRESULT notified(NMHDR& header);

private:
    struct Node {
        std::string path;
        int hasSubfolders = -1;  // not looked at yet
        bool loaded = false;
    };

    // `children`: whether the folder has subfolders, or I_CHILDRENCALLBACK
    // for the tree to ask when it shows the folder.
    HTREEITEM add(HTREEITEM parent, const std::wstring& label, std::string path, int image, int openImage,
                  int children = I_CHILDRENCALLBACK);
    void load(HTREEITEM item);
    void addDrives();
    HTREEITEM childWithPath(HTREEITEM parent, const std::string& path) const;
    Node& node(HTREEITEM item) const;
    void select(HTREEITEM item) const;

    HWND tree_;
    mutable std::deque<Node> nodes_;  // a tree item's lParam is its index here
    HTREEITEM desktop_ = nullptr;
    int folderImage_ = 0;
    int openFolderImage_ = 0;
};

} // namespace dromlet::win32
