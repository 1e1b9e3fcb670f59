/*
 * Runs the modal folder chooser from creation to answer. The constructor builds the window and its
 * tree and preselects the given folder while the window is still hidden. showModal() then loops
 * until a button or the close box sets the shared closed flag, and returns the choice, which stays
 * empty unless OK was pressed.
 */
#include "win32/folder_chooser.h"

#include "container/start_action.h"
#include "win32/boxes.h"
#include "win32/message_loop.h"

#include <exception>
#include <utility>

namespace dromlet::win32 {

// Set only around showModal(), so it is still null while the constructor runs.
TForm2* Form2 = nullptr;

using namespace form::form2;

namespace {

constexpr int kIndent = 19;

} // namespace

TForm2::TForm2(HWND owner, std::string folder) : owner_(owner), folder_(std::move(folder))
{
    create(L"DromletFolderChooser", kWindowDesign, WS_OVERLAPPEDWINDOW, kControls, owner, STV1);
    // The tree control does not scale its indent itself, so it is set in pixels for the present
    // DPI here and again after each DPI change.
    TreeView_SetIndent(control(STV1), scaled(kIndent, dpi()));
    tree_ = std::make_unique<FolderTree>(control(STV1));
    FormCreate();
}

std::optional<std::string> TForm2::showModal()
{
    ::EnableWindow(owner_, FALSE);
    ::ShowWindow(handle(), SW_SHOW);
    // Needs the window shown first; it scrolls the preselected folder into view.
    tree_->showSelection();
    runModalLoop(closed_);
    // The owner is enabled before this window goes, so that it, not some
    // other program, becomes the active window.
    ::EnableWindow(owner_, TRUE);
    ::ShowWindow(handle(), SW_HIDE);
    return chosen_;
}

void TForm2::FormCreate()
{
    // With no folder given, the tree keeps the desktop it selected when it was built.
    if (isBlank(folder_)) return;
    try {
        tree_->setPath(folder_);
    } catch (const std::exception& error) {
        // Over the main window: this one is not shown yet.
        showMessage(owner_, error.what());
    }
}

void TForm2::Button1Click()
{
    chosen_ = tree_->path() + "\\";
    // Only ends the modal loop; the window is hidden afterwards in showModal(), once the owner is
    // enabled again.
    closed_ = true;
}

void TForm2::Button2Click()
{
    closed_ = true;
}

LRESULT TForm2::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Enter and Esc arrive as IDOK and IDCANCEL.
        if (HIWORD(wParam) != BN_CLICKED) break;
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == kFirstControlId + Button1) Button1Click();
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == kFirstControlId + Button2) Button2Click();
        return 0;
    case WM_NOTIFY: {
        auto& header = *reinterpret_cast<NMHDR*>(lParam);
        // The tree control already sends notifications while FolderTree's constructor fills it,
        // before tree_ is assigned; those get 0.
        if (header.hwndFrom == control(STV1)) return tree_ ? tree_->notified(header) : 0;
        break;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = ::BeginPaint(handle(), &paint);
        const Box& panel = box(Panel1);
        RECT edge{panel.left, panel.top, panel.left + panel.width, panel.top + panel.height};
        ::DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
        ::EndPaint(handle(), &paint);
        return 0;
    }
    case WM_CLOSE:
        // Closing counts as Cancel. The message goes no further, so the window is not destroyed
        // while the loop still runs.
        Button2Click();
        return 0;
    case WM_DPICHANGED: {
        // The base class goes first, so that the indent is set after its own handling of the
        // change.
        const LRESULT result = FormWindow::handleMessage(message, wParam, lParam);
        TreeView_SetIndent(control(STV1), scaled(kIndent, dpi()));
        return result;
    }
    default:
        break;
    }
    return FormWindow::handleMessage(message, wParam, lParam);
}

std::optional<std::string> chooseFolder(HWND owner, const std::string& folder)
{
    TForm2 chooser(owner, folder);
    Form2 = &chooser;
    std::optional<std::string> chosen = chooser.showModal();
    Form2 = nullptr;
    return chosen;
}

} // namespace dromlet::win32
