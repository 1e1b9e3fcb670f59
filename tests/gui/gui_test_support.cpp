/*
 * Replaces the boxes and the launcher with recorders, and gives the window tests file access that
 * throws on failure. A test arms a Shown before the action that opens a box, reads its lists
 * afterwards, and calls resetHooks so that no unused hook reaches the next test.
 */
#include "gui_test_support.h"

#include "container/engine.h"
#include "gui/fd_tool.h"
#include "gui/file_dialogs.h"
#include "gui/message_box.h"

#include <QFile>

#include <stdexcept>

namespace dromlet::gui::test {

// The hooks keep a pointer to this object, so it must stay alive and in place until they are used
// or dropped.
void Shown::arm()
{
    setNextMessageHook([this](const QString& text) { messages.append(text); });
    setNextErrorHook([this](const QString& text) { errors.append(text); });
    // Program and parameters are recorded as one text: "tool" with "a b" becomes "tool|a b".
    setNextLaunchHook([this](const std::string& program, const std::string& parameters) {
        launches.append(QString::fromStdString(program) + QLatin1Char('|') + QString::fromStdString(parameters));
    });
}

void resetHooks()
{
    setNextMessageHook(nullptr);
    setNextErrorHook(nullptr);
    setNextLaunchHook(nullptr);
    resetDialogHooks();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// Scans the folder and packs the resulting list directly, without a window, then returns the
// container's bytes. The container file stays on disk.
QByteArray packedByEngine(const QString& folder, const QString& container)
{
    VectorFileList list;
    ScanDir(folder.toStdString(), list, {});
    Feedback feedback;
    feedback.message = [](const std::string&) {};
    PackFiles(folder.toStdString(), container.toStdString(), list, feedback);
    return readBytes(container);
}

} // namespace dromlet::gui::test
