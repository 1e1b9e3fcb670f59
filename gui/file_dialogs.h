#pragma once

// The window's file-open dialog and its stand-in folder picker. Tests answer
// the next dialog through a one-shot hook instead of a real one.

#include <QString>

#include <optional>

class QWidget;

namespace dromlet::gui {

// Asks for a file to open; it need not exist yet. Opens at `lastPath` (the
// file last confirmed, empty at first). Nothing on cancel.
std::optional<QString> askOpenFile(QWidget* parent, const QString& lastPath);

// Asks for a folder, starting at `startFolder`. Nothing on cancel.
std::optional<QString> askFolder(QWidget* parent, const QString& startFolder);

// The answer the next dialog of that kind gives without being shown:
// a path, or std::nullopt for cancel.
void setNextOpenFile(std::optional<QString> answer);
void setNextFolder(std::optional<QString> answer);

// Drops answers that no dialog took.
void resetDialogHooks();

} // namespace dromlet::gui
