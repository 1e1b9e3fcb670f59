#pragma once

// A session bus of the test's own, so a stand-in can take the desktop
// portal's name without meeting the real desktop's services.

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace dromlet::qt::test {

// Starts dbus-daemon with a configuration that starts no services on
// demand and points DBUS_SESSION_BUS_ADDRESS at it; stops it when
// destroyed. The daemon dies with the test process, also on a crash.
// Construct before anything uses D-Bus.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon could not be started; error() says why.
    QString address() const { return address_; }
    QString error() const { return error_; }

private:
    QTemporaryDir dir_;
    pid_t daemon_ = -1;
    QString address_;
    QString error_;
};

} // namespace dromlet::qt::test
