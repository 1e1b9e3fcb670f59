/*
 * Keeps a list of names beside an owner-drawn list box that shows their texts. append() and
 * clear() change names_ and the list box together, so an index means the same row in both; a note
 * is the exception, a row without a name. attach() must come before rows are added or drawn. It
 * also hooks listBoxProc into the list box, which follows the mouse for the tooltip. Drawing and
 * tooltip both read the text back from the list box, the one cutting it to the row, the other
 * showing it whole.
 */
#include "win32/list_box_file_list.h"

#include "win32/text.h"
#include "text/text.h"

#include <commctrl.h>

#include <stdexcept>

namespace dromlet::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 1;

// Measures in the font selected into `dc`; a failed measurement counts as not fitting.
bool fits(HDC dc, const std::wstring& text, int width)
{
    SIZE size{};
    return ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size) && size.cx <= width;
}

bool isLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// `text` with as many of its characters as fit in `width` with "…" between
// the first and the last of them, half from each end; `text` itself where
// it fits.
std::wstring cutInTheMiddle(HDC dc, const std::wstring& text, int width)
{
    if (fits(dc, text, width)) return text;
    // For ten characters "abcdefghij" and a count of 5, head is 3 and tail 2, giving "abc…ij".
    // Near a surrogate pair fewer than `count` units may remain.
    const auto kept = [&text](std::size_t count) {
        std::size_t head = (count + 1) / 2;
        std::size_t tail = count / 2;
        // Never half a surrogate pair at either cut.
        if (head > 0 && head < text.size() && isLowSurrogate(text[head])) --head;
        // A tail starting on a low surrogate has lost the first half of its pair, so the second
        // half is dropped too.
        if (tail > 0 && isLowSurrogate(text[text.size() - tail])) --tail;
        return text.substr(0, head) + L"\u2026" + text.substr(text.size() - tail);
    };
    std::size_t low = 0;
    std::size_t high = text.size() - 1;
    // Binary search for the largest count that fits. `middle` rounds up: with low 4 and high 5 it
    // is 5, where rounding down would give 4 again and never end. If nothing fits, low stays 0 and
    // "…" alone is returned.
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(dc, kept(middle), width))
            low = middle;
        else
            high = middle - 1;
    }
    return kept(low);
}

} // namespace

// The subclass holds a pointer to this object, so it must not outlast it. listBox_ is null when
// attach() never ran or WM_NCDESTROY came first.
ListBoxFileList::~ListBoxFileList()
{
    // The list box outlives this adapter: it goes with the window.
    if (listBox_) ::RemoveWindowSubclass(listBox_, &ListBoxFileList::listBoxProc, kSubclassId);
}

void ListBoxFileList::attach(HWND listBox)
{
    listBox_ = listBox;
    // TTS_NOPREFIX shows an "&" in a name as it is, and TTS_ALWAYSTIP lets the tooltip appear
    // while the window is inactive.
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, ::GetParent(listBox),
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!tooltip_) return;
    // The whole list box is one tool, whose text is asked for each time it
    // shows: the row under the mouse then.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // uId is a window handle here, and the tooltip watches that window's mouse messages by itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // The tooltip sends its notifications to this window, which is why listBoxProc handles
    // WM_NOTIFY.
    tool.hwnd = listBox;
    tool.uId = reinterpret_cast<UINT_PTR>(listBox);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A long path shows on one line, as wide as the screen allows.
    ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN));
    ::SetWindowSubclass(listBox, &ListBoxFileList::listBoxProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK ListBoxFileList::listBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR self)
{
    auto& list = *reinterpret_cast<ListBoxFileList*>(self);
    switch (message) {
    // Client coordinates are signed: while the mouse is captured they can be negative, and an
    // unsigned word would turn -1 into 65535.
    case WM_MOUSEMOVE: {
        // Another row: the tooltip of the one before goes, and this one's
        // text is asked for when it shows.
        const int row = list.rowAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        if (row != list.tipRow_) {
            list.tipRow_ = row;
            ::SendMessageW(list.tooltip_, TTM_POP, 0, 0);
        }
        break;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom != list.tooltip_ || header->code != TTN_GETDISPINFOW) break;
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        POINT at{};
        ::GetCursorPos(&at);
        ::ScreenToClient(window, &at);
        // Noted here too, so that the next mouse move within this row doesn't take the tooltip
        // away again.
        list.tipRow_ = list.rowAt(at);
        list.tipText_ = list.tipRow_ >= 0 ? list.rowText(list.tipRow_) : std::wstring();
        // The tooltip reads the text after this handler returns, so it has to live in a member.
        info->lpszText = list.tipText_.data();
        return 0;
    }
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, &ListBoxFileList::listBoxProc, kSubclassId);
        // Keeps the destructor from touching a window that is gone.
        list.listBox_ = nullptr;
        break;
    default: break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

int ListBoxFileList::rowAt(POINT point) const
{
    RECT client{};
    ::GetClientRect(listBox_, &client);
    // LB_ITEMFROMPOINT names the nearest row even for a point outside, so such points are turned
    // away first.
    if (!::PtInRect(&client, point)) return -1;
    const LRESULT found = ::SendMessageW(listBox_, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // The high word is set where the point is below the last row.
    if (HIWORD(found) != 0) return -1;
    return static_cast<int>(LOWORD(found));
}

std::wstring ListBoxFileList::rowText(int row) const
{
    const LRESULT length = ::SendMessageW(listBox_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR) return {};
    // The length leaves out the terminating null that LB_GETTEXT writes: "abc" needs 4 places and
    // is cut back to 3 below.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got =
        ::SendMessageW(listBox_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
    return text;
}

void ListBoxFileList::drawRow(const DRAWITEMSTRUCT& row) const
{
    const HDC dc = row.hDC;
    // An empty list box sends -1 when it gets the focus: there is no text to draw, only the focus
    // frame.
    if (row.itemID != static_cast<UINT>(-1)) {
        const bool selected = row.itemState & ODS_SELECTED;
        ::FillRect(dc, &row.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(row.itemState & ODS_DISABLED ? COLOR_GRAYTEXT
                                         : selected                   ? COLOR_HIGHLIGHTTEXT
                                                                      : COLOR_WINDOWTEXT));
        RECT text = row.rcItem;
        text.left += 2;
        text.right -= 2;
        // Cut to the same narrowed width it is drawn in: a row 200 wide leaves 196.
        const std::wstring shown = cutInTheMiddle(dc, rowText(static_cast<int>(row.itemID)), text.right - text.left);
        ::DrawTextW(dc, shown.data(), static_cast<int>(shown.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // DrawFocusRect inverts pixels, so it comes after the fill.
    if (row.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &row.rcItem);
}

std::string ListBoxFileList::name(int index) const
{
    // count() goes by names_, so the row of a note is out of range here.
    if (index < 0 || index >= count())
        throw std::out_of_range(text::trFormat("List index out of bounds (%1)", {std::to_string(index)}));
    return names_[static_cast<std::size_t>(index)];
}

void ListBoxFileList::append(const std::string& name, const std::string& shown)
{
    // The list box is made without LBS_SORT, so LB_ADDSTRING puts the text at the end, at the same
    // index as the name.
    names_.push_back(name);
    ::SendMessageW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(shown).c_str()));
}

void ListBoxFileList::appendRows(const std::vector<std::string>& names, const std::vector<std::string>& shown)
{
    ::SendMessageW(listBox_, WM_SETREDRAW, FALSE, 0);
    // `shown` needs an entry for each name. Turning drawing back on repaints nothing by itself,
    // hence the invalidation that follows.
    for (std::size_t i = 0; i < names.size(); ++i) append(names[i], shown[i]);
    ::SendMessageW(listBox_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(listBox_, nullptr, TRUE);
}

void ListBoxFileList::clear()
{
    names_.clear();
    ::SendMessageW(listBox_, LB_RESETCONTENT, 0, 0);
    ::EnableWindow(listBox_, TRUE);
}

void ListBoxFileList::showNote(const std::string& why)
{
    // Comes first because it enables the list box, which must end up disabled. The note bypasses
    // names_, so count() stays 0.
    clear();
    ::SendMessageW(listBox_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(why).c_str()));
    ::EnableWindow(listBox_, FALSE);
}

} // namespace dromlet::win32
