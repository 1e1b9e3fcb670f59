#include "win32/folder_tree.h"

#include "host/wide_names_win32.h"
#include "text/text.h"
#include "win32/text.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

namespace dromlet::win32 {
namespace {

std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool sameName(const std::string& a, const std::string& b)
{
    return ::lstrcmpiW(widen(a).c_str(), widen(b).c_str()) == 0;
}

// Hands each subfolder of `folder` the tree shows to `found`, by its own
// name as shown and as the UTF-8 name a path is made of ("?" for each lone
// surrogate, which UTF-8 cannot hold: a folder of such a name is shown
// right, and choosing it gives a path that names no file). `found` returns
// false to stop.
template <class Found>
void forEachSubfolder(const std::string& folder, Found found)
{
    const auto pattern = host::widePath(folder);
    if (!pattern) return;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((*pattern + (folder.empty() || folder.back() == '\\' ? L"*" : L"\\*")).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD attributes = entry.dwFileAttributes;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_HIDDEN)) continue;
        if (std::wcscmp(entry.cFileName, L".") == 0 || std::wcscmp(entry.cFileName, L"..") == 0) continue;
        if (!found(std::wstring(entry.cFileName), narrow(entry.cFileName))) break;
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

bool hasShownSubfolder(const std::string& folder)
{
    bool any = false;
    forEachSubfolder(folder, [&any](const std::wstring&, const std::string&) { return !(any = true); });
    return any;
}

// The shell's small icon for `path`; with SHGFI_USEFILEATTRIBUTES in `flags`
// the generic one for a folder, found without touching the drive.
int iconOf(const char* path, UINT flags = 0)
{
    SHFILEINFOA info{};
    ::SHGetFileInfoA(path, FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
    return info.iIcon;
}

} // namespace

FolderTree::FolderTree(HWND tree) : tree_(tree)
{
    SHFILEINFOA info{};
    const auto images = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoA(
        "folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
        SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    TreeView_SetImageList(tree_, images, TVSIL_NORMAL);
    folderImage_ = iconOf("folder", SHGFI_USEFILEATTRIBUTES);
    openFolderImage_ = iconOf("folder", SHGFI_USEFILEATTRIBUTES | SHGFI_OPENICON);

    std::wstring label = widen(text::tr("Desktop"));
    int image = folderImage_;
    LPITEMIDLIST desktop = nullptr;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop))) {
        SHFILEINFOW shown{};
        if (::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(desktop), 0, &shown, sizeof shown,
                             SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) {
            label = shown.szDisplayName;
            image = shown.iIcon;
        }
        ::CoTaskMemFree(desktop);
    }
    wchar_t wideFolder[MAX_PATH] = L"";
    ::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, wideFolder);
    const std::string folder = narrow(wideFolder);
    // Its subfolders are known: the drives at least. The tree's questions
    // about an item's subfolders reach this object only once it is built.
    desktop_ = add(TVI_ROOT, label, folder, image, image, 1);
    load(desktop_);
    TreeView_Expand(tree_, desktop_, TVE_EXPAND);
    select(desktop_);
}

std::string FolderTree::path() const
{
    const HTREEITEM selected = TreeView_GetSelection(tree_);
    return selected ? node(selected).path : std::string();
}

void FolderTree::setPath(const std::string& text)
{
    const auto wide = host::widePath(text);
    const DWORD length = wide ? ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr) : 0;
    std::wstring wideFull(length, L'\0');
    if (length) wideFull.resize(::GetFullPathNameW(wide->c_str(), length, wideFull.data(), nullptr));
    if (!length || ::GetFileAttributesW(wideFull.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw FolderTreePathError(text::trFormat("Error setting path: \"%1\"", {text}));
    std::string full = narrow(wideFull);
    while (full.size() > 3 && full.back() == '\\') full.pop_back();

    // Down from the drive, each folder expanded before its subfolders are
    // looked through. A drive the tree does not list (a network share)
    // leaves nothing to select.
    const bool onDrive = full.size() >= 3 && full[1] == ':' && full[2] == '\\';
    HTREEITEM item = onDrive ? childWithPath(desktop_, full.substr(0, 3)) : nullptr;
    for (std::size_t next = 3; item && next < full.size();) {
        const std::size_t end = std::min(full.find('\\', next), full.size());
        load(item);
        TreeView_Expand(tree_, item, TVE_EXPAND);
        item = childWithPath(item, full.substr(0, end));
        next = end + 1;
    }
    select(item);
}

void FolderTree::showSelection() const
{
    if (const HTREEITEM selected = TreeView_GetSelection(tree_)) TreeView_EnsureVisible(tree_, selected);
}

LRESULT FolderTree::notified(NMHDR& header)
{
    switch (header.code) {
    case TVN_ITEMEXPANDINGW: {
        const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
        if (change.action & TVE_EXPAND) load(change.itemNew.hItem);
        return FALSE;
    }
    case TVN_GETDISPINFOW: {
        // Asked only for the items in view, so a folder is looked into only
        // once it is seen.
        auto& item = reinterpret_cast<NMTVDISPINFOW&>(header).item;
        if (item.mask & TVIF_CHILDREN) {
            Node& folder = nodes_[static_cast<std::size_t>(item.lParam)];
            if (folder.hasSubfolders < 0) folder.hasSubfolders = hasShownSubfolder(folder.path) ? 1 : 0;
            item.cChildren = folder.hasSubfolders;
        }
        return 0;
    }
    case NM_RCLICK: {
        TVHITTESTINFO hit{};
        ::GetCursorPos(&hit.pt);
        ::ScreenToClient(tree_, &hit.pt);
        if (const HTREEITEM item = TreeView_HitTest(tree_, &hit)) select(item);
        return 0;
    }
    default:
        return 0;
    }
}

HTREEITEM FolderTree::add(HTREEITEM parent, const std::wstring& label, std::string path, int image, int openImage,
                          int children)
{
    nodes_.push_back({std::move(path)});
    const std::wstring& text = label;
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = openImage;
    insert.item.cChildren = children;
    insert.item.lParam = static_cast<LPARAM>(nodes_.size() - 1);
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

void FolderTree::load(HTREEITEM item)
{
    Node& folder = node(item);
    if (folder.loaded) return;
    folder.loaded = true;
    if (item == desktop_) addDrives();
    std::vector<std::pair<std::wstring, std::string>> names;
    forEachSubfolder(folder.path, [&names](const std::wstring& shown, const std::string& name) {
        names.emplace_back(shown, name);
        return true;
    });
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return ::lstrcmpiW(a.first.c_str(), b.first.c_str()) < 0; });
    for (const auto& [shown, name] : names)
        add(item, shown, joined(folder.path, name), folderImage_, openFolderImage_);
    folder.hasSubfolders = TreeView_GetChild(tree_, item) ? 1 : 0;
}

void FolderTree::addDrives()
{
    char drives[512] = "";
    ::GetLogicalDriveStringsA(sizeof drives - 1, drives);
    for (const char* root = drives; *root; root += std::strlen(root) + 1) {
        // Asking for a removable drive's name or icon would wait for its
        // medium: it is listed by its root with a plain icon.
        const bool fixed = ::GetDriveTypeA(root) == DRIVE_FIXED;
        std::wstring label = widen(root);
        SHFILEINFOW info{};
        if (fixed && ::SHGetFileInfoW(label.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME)) label = info.szDisplayName;
        const int image = fixed ? iconOf(root) : iconOf(root, SHGFI_USEFILEATTRIBUTES);
        add(desktop_, label, root, image, image);
    }
}

HTREEITEM FolderTree::childWithPath(HTREEITEM parent, const std::string& path) const
{
    for (HTREEITEM child = TreeView_GetChild(tree_, parent); child; child = TreeView_GetNextSibling(tree_, child))
        if (sameName(node(child).path, path)) return child;
    return nullptr;
}

FolderTree::Node& FolderTree::node(HTREEITEM item) const
{
    TVITEMW entry{};
    entry.mask = TVIF_PARAM;
    entry.hItem = item;
    ::SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    return nodes_[static_cast<std::size_t>(entry.lParam)];
}

void FolderTree::select(HTREEITEM item) const
{
    TreeView_SelectItem(tree_, item);
    if (item) TreeView_EnsureVisible(tree_, item);
}

} // namespace dromlet::win32
