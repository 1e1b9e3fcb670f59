#pragma once

// The window's file-open dialog. Tests answer the next one through a
// one-shot hook instead of a real dialog.

#include <QString>

#include <optional>

class QWidget;

namespace dromlet::gui {

// Asks for a file to open; it need not exist yet. Opens at `lastPath` (the
// file last confirmed, empty at first). Nothing on cancel.
std::optional<QString> askOpenFile(QWidget* parent, const QString& lastPath);

// The answer the next dialog gives without being shown: a path, or
// std::nullopt for cancel.
void setNextOpenFile(std::optional<QString> answer);

// Drops an answer that no dialog took.
void resetDialogHooks();

} // namespace dromlet::gui
