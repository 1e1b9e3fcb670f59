#pragma once

// The window's list box, which the form shows the engine's file list in.

#include "form/front_end.h"

#include <string>
#include <vector>

#include <windows.h>

namespace dromlet::win32 {

// Each row shows its text in the local 8-bit encoding, while the name's own
// bytes are kept beside it: a name shown escaped, or one the encoding cannot
// show, still names the same file when the packer reads the row back.
//
// The window draws the rows (the list box is owner-drawn): a text too long
// for the row is cut in the middle, so that rows of long paths that differ
// only at their ends still look apart; the row under the mouse shows its
// whole text as a tooltip.
class ListBoxFileList final : public form::ListBox {
public:
    ListBoxFileList() = default;
    ~ListBoxFileList() override;
    ListBoxFileList(const ListBoxFileList&) = delete;
    ListBoxFileList& operator=(const ListBoxFileList&) = delete;

    // Takes the list box (made with LBS_OWNERDRAWFIXED | LBS_HASSTRINGS)
    // and gives it its tooltip.
    void attach(HWND listBox);
    // Draws one row: what the window does with the list box's WM_DRAWITEM.
    void drawRow(const DRAWITEMSTRUCT& row) const;

    int count() const override { return static_cast<int>(names_.size()); }
    std::string name(int index) const override;
    void append(const std::string& name, const std::string& shown) override;
    void clear() override;
    // One row with the list box disabled, which the system draws greyed; the
    // next clear() enables it again.
    void showNote(const std::string& why) override;
    // The rows go in with the list box's drawing held off meanwhile.
    void appendRows(const std::vector<std::string>& names, const std::vector<std::string>& shown) override;

private:
    static LRESULT CALLBACK listBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
    std::wstring rowText(int row) const;
    int rowAt(POINT point) const;

    HWND listBox_ = nullptr;
    HWND tooltip_ = nullptr;
    int tipRow_ = -1;        // the row the tooltip is for
    std::wstring tipText_;   // the text it shows
    std::vector<std::string> names_;
};

} // namespace dromlet::win32
