#include "win32/main_window.h"

#include "form/main_form.h"
#include "win32/boxes.h"
#include "win32/folder_chooser.h"
#include "win32/text.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <utility>

namespace dromlet::win32 {

using namespace form::form1;

namespace {

// The table with the mode buttons ending where the check boxes begin: drawn
// 113 wide, they would reach under the check boxes, and a control painted
// over another takes its clicks.
constexpr auto kControls = [] {
    std::array<form::ControlRow, std::size(form::form1::kControls)> rows{};
    std::ranges::copy(form::form1::kControls, rows.begin());
    for (const int button : {rb1, rb2}) rows[static_cast<std::size_t>(button)].placement.design.width = 80 - 8;
    return rows;
}();

// Tells the window that a posted task waits: one message per task.
constexpr UINT kRunPosted = WM_APP + 1;

bool isChecked(HWND button)
{
    return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void check(HWND button, bool checked)
{
    ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace

TForm1::TForm1(std::string configPath, bool oneWork) : form_(*this, std::move(configPath), oneWork)
{
    // A sizeable border with the system menu and the minimize box only.
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    create(L"DromletMainWindow", kWindowDesign, style, kControls, nullptr, rb1);
    files_.attach(control(lb1));
    ::SendMessageW(control(lb1), LB_SETITEMHEIGHT, 0, scaled(kListItemHeight, dpi()));
    ::SendMessageW(control(progressBar), PBM_SETRANGE32, 0, form::kProgressRange);
    ::DragAcceptFiles(handle(), TRUE);

    form_.FormCreate();
}

TForm1::~TForm1()
{
    // The work's thread posts to this window: it ends before the window goes.
    form_.endWork();
    if (taskbar_) taskbar_->Release();
}

void TForm1::FormShow(const std::optional<form::OpenedContainer>& opened)
{
    form_.FormShow(opened);
}

LRESULT TForm1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == taskbarButtonCreated_ && taskbarButtonCreated_ != 0) {
        // A new button (the shell started again) shows nothing yet.
        if (taskbar_) taskbar_->Release();
        taskbar_ = nullptr;
        showTaskProgress();
        return 0;
    }
    switch (message) {
    case WM_COMMAND:
        // Enter and Esc arrive without a control: Enter belongs to no
        // button, Esc asks to stop the work.
        if (lParam && HIWORD(wParam) == BN_CLICKED) clicked(LOWORD(wParam) - kFirstControlId);
        if (lParam && HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) - kFirstControlId == Edit1)
            form_.Edit1Exit();
        if (!lParam && LOWORD(wParam) == IDCANCEL) form_.escapePressed();
        return 0;
    case WM_HOTKEY:
        // The key and modifier half of lParam is not looked at: the
        // identifier alone says it is ours.
        if (wParam == kHotkeyId) {
            // The receiver of the key may take the foreground, and does:
            // the box that ends the action, owned by this window, then
            // shows in front of the program that had the focus.
            if (::IsIconic(handle())) ::ShowWindow(handle(), SW_RESTORE);
            ::SetForegroundWindow(handle());
            form_.Button3Click();
        }
        return 0;
    case kRunPosted:
        runPosted();
        return 0;
    case WM_DRAWITEM: {
        const auto& row = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (row.hwndItem != control(lb1)) break;
        files_.drawRow(row);
        return TRUE;
    }
    case WM_DROPFILES:
        filesDropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_SETCURSOR:
        if (!busyCursor_) break;
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
    case WM_CLOSE:
        // Refused while work runs: the form asks it to close again once the
        // work's thread has ended. The window goes when the message loop ends.
        if (form_.closeRequested()) {
            ::ShowWindow(handle(), SW_HIDE);
            ::PostQuitMessage(0);
        }
        return 0;
    case WM_DPICHANGED: {
        const LRESULT result = FormWindow::handleMessage(message, wParam, lParam);
        ::SendMessageW(control(lb1), LB_SETITEMHEIGHT, 0, scaled(kListItemHeight, dpi()));
        return result;
    }
    default:
        break;
    }
    return FormWindow::handleMessage(message, wParam, lParam);
}

void TForm1::clicked(int index)
{
    switch (index) {
    case rb1:
    case rb2: modeClicked(); break;
    case cb1: form_.cb1Click(); break;
    case Button1: form_.Button1Click(); break;
    case Button3: form_.Button3Click(); break;
    case Button4: form_.Button4Click(); break;
    case Button5: form_.Button5Click(); break;
    default: break;
    }
}

// A mode button reports a click also when it was checked already; the
// handler runs only when the checked one changed.
void TForm1::modeClicked()
{
    const bool pack = isChecked(control(rb1));
    if (pack == packChecked_ || (!pack && !isChecked(control(rb2)))) return;
    packChecked_ = pack;
    form_.rb1Click();
}

void TForm1::filesDropped(HDROP drop)
{
    const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring wide(length, L'\0');
    ::DragQueryFileW(drop, 0, wide.data(), length + 1);
    ::DragFinish(drop);
    if (!form_.acceptsDrops()) return;
    const std::string path = narrow(wide);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    form_.pathDropped(path, folder);
}

// ---- what the form logic asks of the window

// An edit holds a path, every other control's text a caption: both UTF-8.
std::string TForm1::text(form::form1::Id which) const
{
    if (which == Edit1 || which == Edit2) return windowText(control(which));
    return narrow(wideWindowText(control(which)));
}

void TForm1::setText(form::form1::Id which, const std::string& text)
{
    if (which == Edit1 || which == Edit2)
        setWindowText(control(which), text);
    else
        ::SetWindowTextW(control(which), widen(text).c_str());
}

bool TForm1::checked(form::form1::Id which) const
{
    return isChecked(control(which));
}

void TForm1::setChecked(form::form1::Id which, bool checked)
{
    const HWND button = control(which);
    if (isChecked(button) == checked) return;
    check(button, checked);
    if (which == form::form1::cb1) {
        form_.cb1Click();
    } else if (checked && (which == form::form1::rb1 || which == form::form1::rb2)) {
        // A mode button fires only when it becomes checked, and takes the
        // check from the other one.
        packChecked_ = which == form::form1::rb1;
        check(control(packChecked_ ? rb2 : rb1), false);
        form_.rb1Click();
    }
}

bool TForm1::enabled(form::form1::Id which) const
{
    return ::IsWindowEnabled(control(which));
}

void TForm1::setEnabled(form::form1::Id which, bool enabled)
{
    const HWND held = control(which);
    // A disabled control takes no keys: the window keeps the focus meanwhile,
    // so that Esc still reaches it, and the control gets it back.
    if (!enabled && ::GetFocus() == held) {
        heldFocus_ = held;
        ::SetFocus(handle());
    }
    ::EnableWindow(held, enabled);
    if (enabled && held == heldFocus_) {
        heldFocus_ = nullptr;
        if (::GetFocus() == handle()) ::SetFocus(held);
    }
}

form::ListBox& TForm1::listBox()
{
    return files_;
}

void TForm1::selectRow(int row)
{
    // Selecting a row also scrolls it into view.
    ::SendMessageW(control(lb1), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void TForm1::setProgress(int permille)
{
    ::SendMessageW(control(progressBar), PBM_SETPOS, static_cast<WPARAM>(permille), 0);
}

void TForm1::setTitle(const std::string& title)
{
    ::SetWindowTextW(handle(), widen(title).c_str());
}

void TForm1::setTaskProgress(form::TaskProgress state, int permille)
{
    if (state == taskState_ && permille == taskPermille_) return;
    taskState_ = state;
    taskPermille_ = permille;
    showTaskProgress();
}

void TForm1::showTaskProgress()
{
    if (!taskbar_) {
        // A shell without a task bar has none to give: the work shows on the
        // window alone.
        if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                      reinterpret_cast<void**>(&taskbar_))))
            taskbar_ = nullptr;
        if (taskbar_ && FAILED(taskbar_->HrInit())) {
            taskbar_->Release();
            taskbar_ = nullptr;
        }
        if (!taskbar_) return;
    }
    using form::TaskProgress;
    if (taskState_ == TaskProgress::None) {
        taskbar_->SetProgressState(handle(), TBPF_NOPROGRESS);
        return;
    }
    // The value first: setting it turns a button without progress to normal.
    taskbar_->SetProgressValue(handle(), static_cast<ULONGLONG>(taskPermille_), form::kProgressRange);
    taskbar_->SetProgressState(handle(), taskState_ == TaskProgress::Failed ? TBPF_ERROR : TBPF_NORMAL);
}

void TForm1::showMessage(const std::string& text, const std::string& details)
{
    win32::showMessage(handle(), text, details);
}

void TForm1::showError(const std::string& text, const std::string& details)
{
    win32::showError(handle(), text, details);
}

bool TForm1::askToReplace(const std::string& text)
{
    return win32::askToReplace(handle(), text);
}

bool TForm1::askYesNo(const std::string& text)
{
    return win32::askYesNo(handle(), text);
}

std::optional<std::string> TForm1::askOpenFile(const std::string& initial)
{
    return win32::askOpenFile(handle(), initial);
}

std::optional<std::string> TForm1::chooseFolder(const std::string& folder)
{
    return win32::chooseFolder(handle(), folder);
}

void TForm1::post(std::function<void()> task)
{
    posted_.push(std::move(task));
    ::PostMessageW(handle(), kRunPosted, 0, 0);
}

void TForm1::runPosted()
{
    posted_.runOldest();
}

void TForm1::setBusyCursor(bool busy)
{
    busyCursor_ = busy;
    ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
    // Standing still, the mouse asks for no new cursor: a move on the spot
    // makes the control under it set its own again.
    POINT at;
    if (!busy && ::GetCursorPos(&at)) ::SetCursorPos(at.x, at.y);
}

void TForm1::requestClose()
{
    ::SendMessageW(handle(), WM_CLOSE, 0, 0);
}

bool TForm1::claimHotkey()
{
    // No MOD_NOREPEAT: the keyboard's auto-repeat sends further presses.
    if (!hotkeyHeld_) hotkeyHeld_ = ::RegisterHotKey(handle(), kHotkeyId, MOD_WIN, VK_F9);
    return hotkeyHeld_;
}

void TForm1::releaseHotkey()
{
    ::UnregisterHotKey(handle(), kHotkeyId);
    hotkeyHeld_ = false;
}

} // namespace dromlet::win32
