#pragma once

// The work's progress on the desktop's launcher entry of the program: the
// com.canonical.Unity.LauncherEntry signal on the session bus, which docks
// and task managers (KDE Plasma's among them) show on the program's button.
// Without a session bus nothing is sent.

#include <QString>

namespace dromlet::qt {

class LauncherEntry {
public:
    // `desktopEntry` is the desktop entry's file name ("dromlet.desktop").
    explicit LauncherEntry(QString desktopEntry);

    // The share done, from 0 to 1; nothing shown once hidden.
    void showProgress(double share);
    void hideProgress();

private:
    void update(double share, bool visible);

    QString uri_;
    bool shown_ = false;
    double share_ = -1;
};

} // namespace dromlet::qt
