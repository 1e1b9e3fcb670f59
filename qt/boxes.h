#pragma once

// The modal boxes every part of the window shows its texts in, and the
// file-open dialog. Tests answer the next box or dialog through a one-shot
// hook instead of a real one.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace dromlet::qt {

// Brings a window of the program in front of other programs' windows (see
// GlobalHotkey::bringToFront).
using ToFront = std::function<void(QWidget* window)>;

// A box without icon, titled with the application title, centred on the
// screen, with the text and one "OK" that Enter and Esc both press. Each box
// belongs to the window of `owner`, when given: it stays in front of it.
// With `toFront`, the owner's window and then the box, once it shows, are
// brought in front of other programs' windows through it.
void showMessage(const QString& text, QWidget* owner = nullptr, const ToFront& toFront = {},
                 const QString& details = {});

// The box for an error that left a handler: the stop icon, the application
// title and an "OK". A full stop is added when the text's last character
// comes after "." in character order.
void showError(const QString& text, QWidget* owner = nullptr, const ToFront& toFront = {},
               const QString& details = {});

// A question with "Yes" and "No" (Esc answers "No"); true for "Yes".
bool askYesNo(const QString& text, QWidget* owner = nullptr);

// The question before an unpack replaces newer files: "Replace" and
// "Cancel", "Cancel" the default and Esc's; true for "Replace". Brought to
// the front through `toFront` as showMessage's box is.
bool askToReplace(const QString& text, QWidget* owner = nullptr, const ToFront& toFront = {});

// How wide a box must be for a title bar to show `title` whole; every box is
// at least this wide.
int widthForTitle(const QString& title);

// The text as the error box shows it.
QString errorBoxText(const QString& text);

// The next message box (or error box) is not shown: the hook receives its
// text instead. Each hook serves one box; set null to drop a pending one.
using BoxHook = std::function<void(const QString& text)>;
void setNextMessageHook(BoxHook hook);
void setNextErrorHook(BoxHook hook);
// The next question is not shown: the hook answers it.
using QuestionHook = std::function<bool(const QString& text)>;
void setNextQuestionHook(QuestionHook hook);
// The next question before replacing files is not shown: the hook answers
// it.
void setNextReplaceHook(QuestionHook hook);

// ---- the file-open dialog


// Asks for a file to open; it need not exist yet. Opens at `lastPath` (the
// file last confirmed, empty at first). Nothing on cancel.
std::optional<QString> askOpenFile(QWidget* parent, const QString& lastPath);

// The answer the next dialog gives without being shown: a path, or
// std::nullopt for cancel.
void setNextOpenFile(std::optional<QString> answer);

// Drops an answer that no dialog took.
void resetDialogHooks();

} // namespace dromlet::qt
