#pragma once

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

// A session bus of the test's own: a dbus-daemon started for it, ended with
// it. It has no service folders, so that no service of the machine's (a
// notification daemon) is started on it; the test registers what it needs.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // Empty when the daemon did not start; error() says why.
    QString address() const { return address_; }
    QString error() const { return error_; }

private:
    QTemporaryDir dir_;
    pid_t pid_ = -1;
    QString address_;
    QString error_;
};
