/*
 * Runs dbus-daemon as a child process, with its configuration and socket in a temporary folder.
 * The constructor blocks on a pipe until the daemon prints its address, then publishes that in the
 * environment for later D-Bus connections. A failure on the way sets error_ and leaves address_
 * empty.
 */
#include "hotkey_private_bus.h"

#include <QFile>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dromlet::qt::test {

PrivateSessionBus::PrivateSessionBus()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write ") + config;
        return;
    }
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=" + dir_.path().toUtf8() + "</listen>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
    file.close();

    int out[2];
    // Close-on-exec keeps both ends out of the daemon; the copy dup2 puts on its standard output
    // lacks the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        error_ = QStringLiteral("no pipe");
        return;
    }
    const std::string configArg = "--config-file=" + config.toStdString();
    daemon_ = fork();
    if (daemon_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out[1], STDOUT_FILENO);
        execlp("dbus-daemon", "dbus-daemon", configArg.c_str(), "--nofork", "--print-address=1",
               static_cast<char*>(nullptr));
        // Reached only if execlp fails. _exit skips the exit handlers and buffers copied from the
        // parent.
        _exit(127);
    }
    // While the parent held this end, the read below would never see the end of output from a
    // daemon that died.
    close(out[1]);
    if (daemon_ < 0) {
        close(out[0]);
        error_ = QStringLiteral("cannot fork");
        return;
    }
    // The daemon prints its address once it listens.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (line.empty()) {
        error_ = QStringLiteral("dbus-daemon did not start (is it installed?)");
        return;
    }
    address_ = QString::fromStdString(line);
    qputenv("DBUS_SESSION_BUS_ADDRESS", line.c_str());
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Without this check, kill with -1 would signal every process the user may signal.
    if (daemon_ <= 0)
        return;
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
}

} // namespace dromlet::qt::test
