// dromlet: the window program.

#include "form/command_line.h"
#include "host/interrupts.h"
#include "qt/main_window.h"
#include "qt/settings_folder.h"
#include "text/text.h"

#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> argumentsOf(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

// Where --user-config keeps config.txt, as the help tells it.
constexpr const char* kUserConfigFolder = dromlet::text::marked("$XDG_CONFIG_HOME/dromlet (by default ~/.config/dromlet)");

// Help, the version and a wrong argument are answered without a window (and
// without a display).
int answered(const dromlet::form::CommandLine& line)
{
    using Action = dromlet::form::CommandLine::Action;
    switch (line.action) {
    case Action::Help: std::fputs(dromlet::form::usage(dromlet::text::tr(kUserConfigFolder)).c_str(), stdout); return 0;
    case Action::Version: std::fputs(dromlet::form::versionLine(DROMLET_VERSION).c_str(), stdout); return 0;
    case Action::Error:
        std::fprintf(stderr, "dromlet: %s\n%s", line.error.c_str(), dromlet::form::tryHelp().c_str());
        return 2;
    case Action::Open: break;
    }
    return -1;
}

// `path` made absolute against the current folder, where it can be.
std::string absolute(const std::string& path)
{
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), failed);
    return failed ? path : full.string();
}

} // namespace

int main(int argc, char** argv)
{
    using dromlet::form::parseCommandLine;
    // Every text from here on is in the chosen language, help and errors too.
    dromlet::form::chooseLanguage(argumentsOf(argc, argv));
    {
        // Qt's own options ("-style", "-platform", ...) are taken out by
        // QApplication below; every other error, an unusable code page's
        // included, is told before that, without a display.
        auto early = parseCommandLine(argumentsOf(argc, argv), true, true);
        dromlet::form::chooseNameCodePage(early);
        if (early.action != dromlet::form::CommandLine::Action::Open) return answered(early);
    }
    // Qt sees only what comes before "--": after it every argument is a
    // container's path, never an option of Qt's.
    int optionsEnd = 1;
    while (optionsEnd < argc && std::string_view(argv[optionsEnd]) != "--") ++optionsEnd;
    std::vector<char*> qtArguments(argv, argv + optionsEnd);
    qtArguments.push_back(nullptr);
    int qtCount = optionsEnd;
    QApplication application(qtCount, qtArguments.data());
    // Qt has taken its own options out of what it was given: what is left is
    // ours, and anything else that looks like an option is refused.
    std::vector<std::string> arguments = argumentsOf(qtCount, qtArguments.data());
    arguments.insert(arguments.end(), argv + optionsEnd, argv + argc);
    auto line = parseCommandLine(arguments, true);
    dromlet::form::chooseNameCodePage(line);
    if (const int status = answered(line); status >= 0) return status;

    // A logout's SIGTERM leaves no named temporary file behind.
    dromlet::host::installInterruptCleanup();
    // A write past ulimit -f is told as an error naming the file.
    dromlet::host::failWritesPastFileSizeLimit();
    // The name shows on the task bar and titles the message boxes. It is not
    // set as the display name: Qt would append that to every window's title,
    // the folder chooser's "Choose Folder" included.
    QApplication::setApplicationName(QString::fromUtf8(dromlet::text::tr("Dromlet")));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dromlet.svg")));

    // Read now: the settings stay in the folder the program was started
    // from (or the per-user one), wherever a dialog goes later.
    const QString settings = dromlet::app::settingsFolder(line.userConfig, QDir::currentPath(),
                                                          qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
    // Made now, so that the close can write config.txt there.
    QDir().mkpath(settings);
    // The container's path as its bytes, made absolute now for the same
    // reason as the settings folder.
    std::optional<dromlet::form::OpenedContainer> opened;
    if (line.container >= 0)
        opened = dromlet::form::OpenedContainer{absolute(arguments[static_cast<std::size_t>(line.container)])};
    using Work = dromlet::form::CommandLine::Work;
    std::optional<dromlet::form::CommandLineWork> work;
    if (line.work != Work::None) {
        // What is beside the path is worked out from its text: ".." steps
        // are taken out first.
        const std::string given = arguments[static_cast<std::size_t>(line.workArgument)].substr(line.workPathAt);
        work = dromlet::form::CommandLineWork{line.work == Work::Pack ? dromlet::form::CommandLineWork::Kind::Pack
                                                                      : dromlet::form::CommandLineWork::Kind::Unpack,
                                              std::filesystem::path(absolute(given)).lexically_normal().string()};
    }
    // The launchers and docks that show the work's progress know the
    // program by its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("dromlet"));
    dromlet::qt::TForm1 window(settings, nullptr, work.has_value());
    window.show();
    if (work) {
        // Started from inside the event loop: where nothing can be started,
        // the window closes once the box saying why is answered, and a close
        // before the loop runs would never end it.
        QTimer::singleShot(0, &window, [&window, &work] { window.startCommandLineWork(*work); });
        const int status = QApplication::exec();
        return status != 0 ? status : window.exitStatus();
    }
    window.FormShow(opened);
    return QApplication::exec();
}
