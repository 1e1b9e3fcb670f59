/*
 * Turns a table of control rows into a top-level window and keeps it laid out. create() makes the
 * window, one child per row that needs one, then the font, the size and a first layout; afterwards
 * messages run through windowProc to handleMessage, which redoes font and layout as DPI or size
 * change. controls_, placements_ and boxes_ run in parallel in row order. dpi_ must be current
 * before useFont(), designedOuterSize() or arrange() runs, since all three scale by it.
 */
#include "win32/form_window.h"

#include "text/text.h"
#include "win32/dpi.h"
#include "win32/text.h"

#include <commctrl.h>

namespace dromlet::win32 {
namespace {

constexpr int kIconId = 1;

// A class name registers once per module, so a later window of the same class finds it registered
// and leaves it alone.
void registerClass(const wchar_t* className, WNDPROC procedure)
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (::GetClassInfoExW(instance, className, &windowClass)) return;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour may stand in for a brush as its index plus one, which keeps index 0 apart
    // from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    ::RegisterClassExW(&windowClass);
}

// A null windowClass tells create() to make no child window for the row.
struct NativeControl {
    const wchar_t* windowClass;
    DWORD style;  // besides WS_CHILD | WS_VISIBLE
    DWORD exStyle;
};

// Every control but a radio button that follows another starts a keyboard
// group of its own: the arrow keys move between the radio buttons of a
// group, Tab to the next control that takes it.
NativeControl nativeControl(const form::ControlRow& row, const form::ControlRow* previous)
{
    using form::Kind;
    constexpr DWORD kGroup = WS_GROUP | WS_TABSTOP;
    switch (row.kind) {
    case Kind::Panel: return {nullptr, 0, 0};
    case Kind::GroupBox: return {L"BUTTON", BS_GROUPBOX, 0};
    case Kind::RadioButton:
        // Of three radio buttons in a row the first gets WS_GROUP | WS_TABSTOP and the next two
        // get neither, so the three form one group.
        return {L"BUTTON", BS_AUTORADIOBUTTON | (previous && previous->kind == Kind::RadioButton ? 0 : kGroup), 0};
    case Kind::CheckBox: return {L"BUTTON", BS_AUTOCHECKBOX | kGroup, 0};
    case Kind::Button:
        return {L"BUTTON", (row.state == form::State::DefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | kGroup, 0};
    case Kind::Edit: return {L"EDIT", ES_AUTOHSCROLL | kGroup, WS_EX_CLIENTEDGE};
    // The window draws the rows (list_box_file_list.h); the list box keeps
    // their texts.
    case Kind::ListBox:
        // LBS_NOINTEGRALHEIGHT keeps the exact height arrange() gives; otherwise the list box
        // would shrink itself to whole rows.
        return {L"LISTBOX", LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | kGroup,
                WS_EX_CLIENTEDGE};
    case Kind::ProgressBar: return {PROGRESS_CLASSW, 0, 0};
    case Kind::FolderTree:
        return {WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | kGroup, WS_EX_CLIENTEDGE};
    }
    return {nullptr, 0, 0};
}

} // namespace

FormWindow::~FormWindow()
{
    if (window_) {
        // No handler of the derived window may run any more.
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    // The font goes last: the controls drawing with it were destroyed along with the window.
    if (font_) ::DeleteObject(font_);
}

void FormWindow::create(const wchar_t* className, const form::WindowDesign& design, DWORD style,
                        std::span<const form::ControlRow> controls, HWND owner, int firstFocus)
{
    registerClass(className, &FormWindow::windowProc);
    design_ = design.client;
    // Messages sent while this call runs, WM_CREATE among them, find no object yet and get the
    // system's default, so handleMessage never sees them.
    window_ = ::CreateWindowExW(0, className, widen(text::tr(design.caption)).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // From here on the window's messages reach handle().
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    const form::ControlRow* previous = nullptr;
    for (const form::ControlRow& row : controls) {
        // Taken before the row is pushed: row 0 gets 100, row 3 gets 103.
        const auto id = static_cast<INT_PTR>(kFirstControlId + controls_.size());
        const NativeControl native = nativeControl(row, previous);
        HWND child = nullptr;
        // Children start at size 0 by 0; arrange() places them once the window has its size.
        if (native.windowClass)
            child = ::CreateWindowExW(native.exStyle, native.windowClass,
                                      *row.caption ? widen(text::tr(row.caption)).c_str() : L"",
                                      WS_CHILD | WS_VISIBLE | native.style, 0, 0, 0, 0, window_,
                                      reinterpret_cast<HMENU>(id), ::GetModuleHandleW(nullptr), nullptr);
        if (child && row.state == form::State::Checked) ::SendMessageW(child, BM_SETCHECK, BST_CHECKED, 0);
        // Null is stored too, so that index i stays row i for identifiers, placements and boxes.
        controls_.push_back(child);
        placements_.push_back(row.placement);
        previous = &row;
    }
    // firstFocus must be the index of a row. A panel's gives null, and activation then sets no
    // focus.
    focus_ = control(firstFocus);

    dpi_ = dpiOf(window_);
    useFont();
    const Size outer = designedOuterSize();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The work area leaves out the taskbar and need not start at 0. In one from 0 to 1920, a
    // window 600 wide goes to (1920 - 600) / 2 = 660.
    const RECT& area = monitor.rcWork;
    ::SetWindowPos(window_, nullptr, area.left + (area.right - area.left - outer.width) / 2,
                   area.top + (area.bottom - area.top - outer.height) / 2, outer.width, outer.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_SIZE comes only when the size really changes, so the first layout doesn't rely on it.
    arrange();
}

LRESULT CALLBACK FormWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->handleMessage(message, wParam, lParam) : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT FormWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // A minimized window has an empty client area; the layout is kept rather than squeezed
        // into it.
        if (wParam != SIZE_MINIMIZED) arrange();
        return 0;
    case WM_DPICHANGED: {
        // The DPI and font change before the move, because SetWindowPos may send WM_SIZE and
        // WM_GETMINMAXINFO straight away and both handlers read dpi_.
        dpi_ = LOWORD(wParam);
        useFont();
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                       suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        arrange();
        return 0;
    }
    case WM_GETMINMAXINFO: {
        // Smaller than designed, the controls would run into each other.
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        const Size outer = designedOuterSize();
        // The tracking size counts the frame as well, hence the outer size and not the client's.
        limits.ptMinTrackSize = {outer.width, outer.height};
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            // When the window itself holds the focus for a disabled control, IsChild is false and
            // focus_ still names that control, which gets the focus back on a later activation if
            // it is enabled by then.
            if (focus && ::IsChild(window_, focus)) focus_ = focus;
        } else if (focus_) {
            // A control disabled meanwhile takes no keys: the window holds
            // the focus for it.
            ::SetFocus(::IsWindowEnabled(focus_) ? focus_ : window_);
        }
        // The default handling would give the focus to the window itself, undoing the choice made
        // here.
        return 0;
    default:
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void FormWindow::arrange()
{
    RECT client;
    ::GetClientRect(window_, &client);
    // Panels get a box here as well, though they have no window to move; the form draws them from
    // it.
    boxes_ = form::arrange(placements_, design_, {client.right, client.bottom}, dpi_);
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(controls_.size()));
    for (std::size_t i = 0; moves && i < controls_.size(); ++i) {
        if (!controls_[i]) continue;
        const Box& box = boxes_[i];
        // Each call may return a different handle, so the result replaces the old one. Null means
        // failure: the loop stops and the batch is not ended.
        moves = ::DeferWindowPos(moves, controls_[i], nullptr, box.left, box.top, box.width, box.height,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves) ::EndDeferWindowPos(moves);
    // Group boxes leave their inside to the window, which must repaint it.
    ::InvalidateRect(window_, nullptr, TRUE);
}

// The negative height asks for the character height without internal leading: 8 points are 8 * 96
// / 72 = 10.67 pixels, so 11.
void FormWindow::useFont()
{
    // 8 points at 96 DPI; "MS Shell Dlg" is the system's own equivalent of
    // MS Sans Serif, and unlike that bitmap font it scales to any DPI.
    const HFONT font = ::CreateFontW(-scaled(11, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg");
    for (const HWND control : controls_)
        if (control) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // WM_SETFONT leaves the font with its sender, so the old one is deleted here, but only after
    // the controls have switched to the new one.
    if (font_) ::DeleteObject(font_);
    font_ = font;
}

// design_ stays at 96 DPI and is scaled afresh each time, so rounding doesn't add up over several
// DPI changes.
Size FormWindow::designedOuterSize() const
{
    return outerSize(window_, {scaled(design_.width, dpi_), scaled(design_.height, dpi_)}, dpi_);
}

} // namespace dromlet::win32
