#pragma once

// What the main window and the folder chooser have in common: a top-level
// window whose controls are laid out from their design at 96 DPI, follow the
// window's size through their anchors and the monitor's DPI when it
// changes, share one font, and get the focus back when the window does.
//
// Controls must not overlap, except a group box with what it holds: the
// system puts an earlier control on top of a later one (that order is the
// tab order too), and one on top paints over the other and takes its clicks.

#include "form/controls.h"
#include "win32/dpi.h"

#include <span>
#include <vector>

#include <windows.h>

namespace dromlet::win32 {

class FormWindow {
public:
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND handle() const { return window_; }

    // Control i sends WM_COMMAND with the identifier kFirstControlId + i.
    static constexpr int kFirstControlId = 100;

protected:
    FormWindow() = default;
    virtual ~FormWindow();

    // Creates the window hidden, centred on its monitor with the designed
    // client size at that monitor's DPI, with `controls` in creation (and
    // tab) order. A panel has no window of its own: the form draws it, and
    // control() gives null for it. Control `firstFocus` gets the focus when
    // the window is first activated.
    void create(const wchar_t* className, const form::WindowDesign& design, DWORD style,
                std::span<const form::ControlRow> controls, HWND owner, int firstFocus);

    HWND control(int index) const { return controls_[static_cast<std::size_t>(index)]; }
    const Box& box(int index) const { return boxes_[static_cast<std::size_t>(index)]; }
    unsigned dpi() const { return dpi_; }

    // Placing, DPI changes, the smallest size, the focus; everything else
    // goes to the system's default.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void arrange();
    void useFont();
    Size designedOuterSize() const;

    HWND window_ = nullptr;
    std::vector<HWND> controls_;
    std::vector<form::Placement> placements_;
    std::vector<Box> boxes_;
    Size design_;
    unsigned dpi_ = 96;
    HFONT font_ = nullptr;
    HWND focus_ = nullptr;  // the control that had the focus when the window was last left
};

} // namespace dromlet::win32
