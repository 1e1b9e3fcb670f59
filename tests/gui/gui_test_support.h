#pragma once

// Shared by the window tests: answering the boxes and dialogs, and files.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

namespace dromlet::gui::test {

// What the boxes and the launcher were asked to show or start. arm() answers
// the next message box, error box and FD tool launch (one each) by recording
// them here instead.
struct Shown {
    QStringList messages;
    QStringList errors;
    QStringList launches;  // the parameter texts
    void arm();
};

// Drops every hook a test left unused.
void resetHooks();

void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

// The container the engine writes for `folder` (which ends in "\"), for
// comparing with what the window wrote.
QByteArray packedByEngine(const QString& folder, const QString& container);

} // namespace dromlet::gui::test
