// Times the folder scan into the window's list box against the same scan into
// fir's plain list, over one folder of many empty files, and checks that both
// lists hold the same rows. (The window's own work scans on a thread of its
// own and hands the list box its rows in batches; this is what the list box
// costs at the most.) Runs on the offscreen platform unless told otherwise.
//
//   list_scan [--files N] [--runs N]     (defaults: 100,000 files, 5 runs)

#include "container/file_list.h"
#include "container/scan.h"
#include "form/shown_file_list.h"
#include "qt/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int usage()
{
    std::fputs("usage: list_scan [--files N] [--runs N]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    long files = 100000;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--files")
            files = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--runs")
            runs = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (files < 1 || runs < 1) return usage();

    QTemporaryDir work;
    if (!work.isValid()) return usage();
    const QString scanFolder = work.filePath(QStringLiteral("scan"));
    QDir().mkpath(scanFolder);
    for (long i = 0; i < files; ++i) {
        QFile file(scanFolder + QStringLiteral("/f%1.bin").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "list_scan: cannot create %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    const std::string folderBytes = (scanFolder + u'/').toLocal8Bit().toStdString();

    // The window as the user sees it; no settings file in its folder.
    dromlet::qt::TForm1 form(work.path());
    form.show();
    QApplication::processEvents();

    std::vector<double> firTimes;
    std::vector<double> windowTimes;
    for (int run = 0; run < runs; ++run) {
        dromlet::VectorFileList plain;
        QElapsedTimer timer;
        timer.start();
        dromlet::ScanDir(folderBytes, plain, {});
        firTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        form.lb1->clear();
        QApplication::processEvents();
        timer.restart();
        // The scan into the list box as the window shows it; reading the rows
        // through it puts the last batch in.
        dromlet::form::ShownFileList shown(form);
        dromlet::ScanDir(folderBytes, shown, {});
        shown.count();
        windowTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QApplication::processEvents();

        const int rows = form.lb1->count();
        bool same = rows == plain.count();
        for (int row = 0; same && row < rows; ++row)
            same = form.lb1->item(row)->text().toLocal8Bit().toStdString() == plain.row(row);
        if (!same) {
            std::fprintf(stderr, "list_scan: the window listed %d rows, fir %d, or other names\n", rows, plain.count());
            return 1;
        }
    }

    const double fir = median(firTimes);
    const double window = median(windowTimes);
    std::printf("Scan of %ld files, median of %d runs:\n"
                "  fir's list          %7.0f ms\n"
                "  the window's list   %7.0f ms  (%.2f x fir, target at most 1.5)\n",
                files, runs, fir, window, window / fir);
    return 0;
}
