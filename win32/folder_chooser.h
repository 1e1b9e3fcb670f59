#pragma once

// The folder chooser: a small modal window with the folder tree, "OK" and
// "Cancel".

#include "win32/folder_tree.h"
#include "win32/form_window.h"

#include <memory>
#include <optional>
#include <string>

namespace dromlet::win32 {

class TForm2 final : public FormWindow {
public:
    // Creates the window hidden over `owner` with its tree built, then
    // preselects `folder` (FormCreate).
    TForm2(HWND owner, std::string folder);

    // Shows the window modally, its owner disabled meanwhile; gives the
    // chosen folder followed by "\", or nothing when it was cancelled.
    std::optional<std::string> showModal();

    // A failed preselection is shown in the message box; the tree stays as
    // it was.
    void FormCreate();
    void Button1Click();  // "OK"
    void Button2Click();  // "Cancel"

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND owner_;
    std::string folder_;
    std::unique_ptr<FolderTree> tree_;
    std::optional<std::string> chosen_;
    bool closed_ = false;
};

// The chooser while it is shown.
extern TForm2* Form2;

// Shows a new chooser for `folder` over `owner`: TForm2::showModal.
std::optional<std::string> chooseFolder(HWND owner, const std::string& folder);

} // namespace dromlet::win32
