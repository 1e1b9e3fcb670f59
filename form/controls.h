#pragma once

// The controls of the main window and the folder chooser, written once for
// both windows: kind, parent, caption, box at 96 DPI, anchors and initial
// state, in creation and tab order. Each window builds its controls from
// these rows and places them with arrange().

#include "form/layout.h"
#include "text/text.h"

namespace dromlet::form {

enum class Kind {
    Panel,        // a raised frame the window draws round what it holds
    GroupBox,
    RadioButton,  // one that follows another radio button joins its group
    CheckBox,
    Button,
    Edit,         // single-line
    ListBox,
    ProgressBar,  // from 0 to kProgressRange
    FolderTree,
};

enum class State {
    None,
    Checked,        // a radio button or check box that starts checked
    DefaultButton,  // the button Enter presses
};

// A progress bar counts thousandths of the work.
inline constexpr int kProgressRange = 1000;

struct ControlRow {
    const char* name;     // the control's name, as the handlers know it
    Kind kind;
    const char* caption;  // described, shown as text::tr(caption); "" for none
    Placement placement;  // parent by row index, or kWindow
    State state = State::None;
};

// A window's caption, its client and outer size as designed at 96 DPI, and
// what its object is named.
struct WindowDesign {
    const char* name;
    const char* caption;
    Size client;
    Size outer;
};

// The captions the mode buttons switch Button3 and gb3 between, as
// described: the window shows text::tr() of them.
inline constexpr const char* kStartPack = text::marked("Start Pack");
inline constexpr const char* kStartUnpack = text::marked("Start UnPack");
inline constexpr const char* kFolderForPack = text::marked("Folder For Pack");
inline constexpr const char* kFolderForUnpack = text::marked("Folder For UnPack");

// The main window. Its ids are how the form logic names a control to the
// window (FrontEnd).
namespace form1 {

enum Id { GroupBox1, rb1, rb2, Button3, cb1, cb2, gb2, Edit1, Button1, gb3, Edit2, Button5, gb4, lb1, Button4, progressBar };

inline constexpr WindowDesign kWindowDesign{"Form1", text::marked("Dromlet"), {406, 384}, {414, 411}};

// The Win32 window draws the two mode buttons narrower (they end where the
// check boxes begin): there a control painted over another takes its clicks.
inline constexpr ControlRow kControls[] = {
    {"GroupBox1", Kind::GroupBox, text::marked("Action"), {{8, 120, 393, 57}, kWindow, kLeftTopRight}},
    {"rb1", Kind::RadioButton, text::marked("Pack"), {{8, 16, 113, 17}, GroupBox1, kLeftTop}, State::Checked},
    {"rb2", Kind::RadioButton, text::marked("UnPack"), {{8, 32, 113, 17}, GroupBox1, kLeftTop}},
    {"Button3", Kind::Button, kStartPack, {{310, 16, 75, 25}, GroupBox1, kTopRight}},
    {"cb1", Kind::CheckBox, text::marked("Use Win+F9"), {{80, 32, 97, 17}, GroupBox1, kLeftTop}},
    {"cb2", Kind::CheckBox, text::marked("Use FD.exe"), {{80, 16, 97, 17}, GroupBox1, kLeftTop}, State::Checked},
    {"gb2", Kind::GroupBox, text::marked("Fir-File"), {{8, 8, 392, 49}, kWindow, kLeftTopRight}},
    {"Edit1", Kind::Edit, "", {{11, 17, 342, 21}, gb2, kLeftTopRight}},
    {"Button1", Kind::Button, "...", {{357, 16, 27, 25}, gb2, kTopRight}},
    {"gb3", Kind::GroupBox, kFolderForPack, {{8, 64, 392, 49}, kWindow, kLeftTopRight}},
    {"Edit2", Kind::Edit, "", {{13, 17, 340, 21}, gb3, kLeftTopRight}},
    {"Button5", Kind::Button, "...", {{357, 16, 27, 25}, gb3, kTopRight}},
    {"gb4", Kind::GroupBox, text::marked("Files"), {{8, 184, 393, 193}, kWindow, kAllSides}},
    {"lb1", Kind::ListBox, "", {{8, 16, 297, 169}, gb4, kAllSides}},
    {"Button4", Kind::Button, text::marked("Clear"), {{312, 16, 75, 25}, gb4, kTopRight}},
    // How far a pack or unpack has got, in the free space under "Clear".
    {"progressBar", Kind::ProgressBar, "", {{312, 48, 75, 17}, gb4, kTopRight}},
};

// The list box's rows, at 96 DPI.
inline constexpr int kListItemHeight = 13;

} // namespace form1

// The folder chooser.
namespace form2 {

enum Id { Panel1, STV1, Button1, Button2 };

inline constexpr WindowDesign kWindowDesign{"Form2", text::marked("Choose Folder"), {307, 334}, {315, 361}};

inline constexpr ControlRow kControls[] = {
    {"Panel1", Kind::Panel, "", {{0, 0, 306, 300}, kWindow, kAllSides}},
    {"STV1", Kind::FolderTree, "", {{8, 8, 290, 284}, Panel1, kAllSides}},
    {"Button1", Kind::Button, text::marked("OK"), {{137, 307, 75, 25}, kWindow, kRightBottom}, State::DefaultButton},
    {"Button2", Kind::Button, text::marked("Cancel"), {{217, 307, 75, 25}, kWindow, kRightBottom}},
};

} // namespace form2

} // namespace dromlet::form
