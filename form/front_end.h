#pragma once

// What the form logic needs of a window toolkit: the main window's controls,
// named by their ids in the control table (controls.h), its boxes and
// dialogs, its way of running a task on its own thread, and the system-wide
// hotkey. The Qt window and the Win32 window each implement it; everything
// they decide is in MainForm.
//
// Texts are 8-bit byte strings in the local encoding, as the host's file
// names are, except where a comment says UTF-8.

#include "container/file_list.h"
#include "form/controls.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dromlet::form {

// The list box. Each row shows a text and stands for a name: the bytes the
// engine reads back, which the shown text need not give back (an escaped
// control, a name not valid in the window's encoding).
class ListBox {
public:
    virtual ~ListBox() = default;
    virtual int count() const = 0;
    // The name row `index` stands for.
    virtual std::string name(int index) const = 0;
    // Appends a row that stands for `name` and shows `shown`.
    virtual void append(const std::string& name, const std::string& shown) = 0;
    virtual void clear() = 0;
    // Shows `why` greyed in the list's place, as its one row, standing for no
    // name: a container that could not be listed. The next clear() takes it
    // away.
    virtual void showNote(const std::string& why) = 0;
    // Appends a row for each of `names`, showing the text of the same place
    // in `shown`, as one batch where that is cheaper.
    virtual void appendRows(const std::vector<std::string>& names, const std::vector<std::string>& shown)
    {
        for (std::size_t i = 0; i < names.size(); ++i) append(names[i], shown[i]);
    }
};

// What the desktop shows of the work beside the window (its task bar
// button, its launcher entry): nothing, the share done, or that it failed.
enum class TaskProgress { None, Working, Failed };

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // A control's text: the edit's content, or the caption (UTF-8, as
    // text::tr gives it).
    virtual std::string text(form1::Id control) const = 0;
    virtual void setText(form1::Id control, const std::string& text) = 0;

    // Whether a radio button or check box is checked. Setting a state that
    // differs from the present one fires the control's handler as a click
    // would (rb1Click for a radio button becoming checked, cb1Click for cb1).
    virtual bool checked(form1::Id control) const = 0;
    virtual void setChecked(form1::Id control, bool checked) = 0;

    // Whether a control takes input; the form holds the inputs of a running
    // start action still this way.
    virtual bool enabled(form1::Id control) const = 0;
    virtual void setEnabled(form1::Id control, bool enabled) = 0;

    // The list box: what it shows. The form appends and clears its rows;
    // the work's own rows are in a FileListModel.
    virtual ListBox& listBox() = 0;
    // Selects a row of the list box and scrolls it into view.
    virtual void selectRow(int row) = 0;
    // The progress bar, in thousandths of the work.
    virtual void setProgress(int permille) = 0;
    // The window's title; UTF-8.
    virtual void setTitle(const std::string& title) = 0;
    // The work's progress where the desktop shows it beside the window, in
    // thousandths of the work: optional, so a desktop without such a place
    // does nothing.
    virtual void setTaskProgress(TaskProgress state, int permille) = 0;

    // The modal message box; `text` is UTF-8. `details`, when not empty,
    // stands under the text (what it concerns and why): Qt's informative
    // text, a second paragraph in Win32.
    virtual void showMessage(const std::string& text, const std::string& details = {}) = 0;
    // The error box with the stop icon; the full-stop rule is applied to
    // `text` here. `details` as for showMessage.
    virtual void showError(const std::string& text, const std::string& details = {}) = 0;
    // A modal question with "Yes" and "No"; true for "Yes".
    virtual bool askYesNo(const std::string& text) = 0;
    // The modal question before an unpack replaces files changed after the
    // container was made, `text` in UTF-8, with "Replace" and "Cancel"
    // ("Cancel" the default, and Esc's); true for "Replace". It comes to
    // the front as the closing box does, whatever started the unpack.
    virtual bool askToReplace(const std::string& text) = 0;

    // The file-open dialog, opened with `initial`; nothing when cancelled.
    virtual std::optional<std::string> askOpenFile(const std::string& initial) = 0;
    // The folder chooser, preselecting `folder`; the chosen folder followed
    // by "\", or nothing when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& folder) = 0;

    // Runs `task` on the window's thread once the events already waiting
    // have been handled, tasks in the order they were posted; callable from
    // any thread. A task still waiting when the window goes is dropped.
    virtual void post(std::function<void()> task) = 0;

    // The busy cursor over the window, on or off.
    virtual void setBusyCursor(bool busy) = 0;

    // Asks the window to close, as the close box does.
    virtual void requestClose() = 0;

    // Claims Windows key + F9 for this window; false when the system refuses.
    virtual bool claimHotkey() = 0;
    // Lets the key go; harmless when nothing is held.
    virtual void releaseHotkey() = 0;
};

} // namespace dromlet::form
