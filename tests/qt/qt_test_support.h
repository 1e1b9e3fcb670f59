#pragma once

// Shared by the window tests: answering the boxes and dialogs, and files.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace dromlet::qt {
class TForm1;
}

namespace dromlet::qt::test {

// What the boxes and the launcher were asked to show or start. arm() answers
// the next message box, error box and FD tool launch (one each) by recording
// them here instead.
struct Shown {
    QStringList messages;
    QStringList errors;
    QStringList launches;  // program|parameter text|folder
    void arm();
};

// Lets the window's events through until its work has ended and been told;
// false when it has not within a minute.
bool waitForWork(const TForm1& form);

void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

// One member of a container: its name, which must hold a dot, and its bytes.
struct Member {
    QByteArray name;
    QByteArray data;
};

// The container the packer writes for `members`, in that order, written out
// by hand for comparing with what the window wrote. The extensions must be
// ones that set no kind of their own, so every record carries "Header".
QByteArray expectedContainer(const std::vector<Member>& members);

} // namespace dromlet::qt::test
