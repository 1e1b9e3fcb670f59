/*
 * Records what the window asks for, waits for its work and builds the bytes to compare with. A
 * test arms a Shown, starts the work, and lets waitForWork run the event loop until the form is
 * idle. The hooks keep a pointer to their Shown, so it must stay in place until they are used or
 * reset.
 */
#include "qt_test_support.h"

#include "form/fd_tool.h"
#include "form/test_hooks.h"
#include "qt/boxes.h"
#include "qt/main_window.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

namespace dromlet::qt::test {

void Shown::arm()
{
    setNextMessageHook([this](const QString& text) { messages.append(text); });
    setNextErrorHook([this](const QString& text) { errors.append(text); });
    form::setNextLaunchHook([this](const std::string& program, const std::string& parameters,
                                   const std::string& folder) {
        launches.append(QString::fromLocal8Bit(program + '|' + parameters + '|' + folder));
    });
}

bool waitForWork(const TForm1& form)
{
    return QTest::qWaitFor([&form] { return form.idle(); }, 60000);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QByteArray expectedContainer(const std::vector<Member>& members)
{
    // One record buffer reused from record to record, as the packer does: a
    // shorter text leaves the tail of a longer earlier one behind its NUL.
    QByteArray record(152, '\0');
    // Overwrites the text and its NUL only, so the record stays 152 bytes: "a.txt" put over
    // "boot.img" leaves "mg" behind the NUL.
    const auto put = [&record](int offset, const QByteArray& text) {
        record.replace(offset, static_cast<int>(text.size()) + 1, text + '\0');
    };
    // Lowest byte first: 3000 is stored as B8 0B 00 00.
    const auto setSize = [&record](qsizetype size) {
        for (int i = 0; i < 4; ++i) record[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    put(8, "Header");
    put(40, "FirFileSignature");
    put(72, "--");
    QByteArray container = record;
    for (const Member& member : members) {
        const qsizetype dot = member.name.lastIndexOf('.');
        setSize(member.data.size());
        // The name without its last dot: "a.txt" becomes "atxt".
        put(40, member.name.left(dot) + member.name.mid(dot + 1));
        put(72, member.name);
        container += record + member.data;
    }
    return container;
}

} // namespace dromlet::qt::test
