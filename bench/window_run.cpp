// Runs one start action through the window, as a click on its start button
// does, for timing it against fir (bench/throughput). The window is not shown
// and its closing message is printed instead of boxed; no settings file is
// read or written. The work's own time, from the click to the closing
// message, what a user waits for, goes to standard error as
// "work: MICROSECONDS us"; the program's start and end are not in it.
//
//   window_run pack FOLDER CONTAINER
//   window_run unpack CONTAINER FOLDER
//   window_run startup      (the window made and gone: what the others pay
//                            before and after the work itself)

#include "container/messages.h"
#include "qt/boxes.h"
#include "qt/main_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool pack = argc == 4 && std::strcmp(argv[1], "pack") == 0;
    const bool unpack = argc == 4 && std::strcmp(argv[1], "unpack") == 0;
    const bool startup = argc == 2 && std::strcmp(argv[1], "startup") == 0;
    if (!pack && !unpack && !startup) {
        std::fputs("usage: window_run pack FOLDER CONTAINER | unpack CONTAINER FOLDER | startup\n", stderr);
        return 2;
    }

    QTemporaryDir settings;
    dromlet::qt::TForm1 form(settings.path());
    if (startup) return 0;
    form.cb2->setChecked(false);
    if (unpack) form.rb2->setChecked(true);
    form.Edit1->setText(QString::fromLocal8Bit(argv[pack ? 3 : 2]));
    form.Edit2->setText(QString::fromLocal8Bit(argv[pack ? 2 : 3]));

    QString said;
    const auto record = [&said](const QString& text) { said = text; };
    dromlet::qt::setNextMessageHook(record);
    dromlet::qt::setNextErrorHook(record);
    const auto clicked = std::chrono::steady_clock::now();
    form.Button3Click();
    // The work runs on its own thread; its end is told on this one.
    while (!form.idle()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - clicked);
    std::fprintf(stderr, "work: %lld us\n", static_cast<long long>(took.count()));
    std::printf("%s\n", said.toUtf8().constData());
    const char* done = pack ? dromlet::messages::kPacked : dromlet::messages::kUnpacked;
    return said == QString::fromUtf8(done) ? 0 : 1;
}
