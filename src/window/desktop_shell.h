#pragma once

#include <QString>
#include <optional>

// What the program tells the desktop beyond its own window: a notification,
// and the share of the running download on the program's task bar entry.
// Neither may block or fail where the desktop does not listen.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // A notification with a plain-text summary and body.
    virtual void notify(const QString &summary, const QString &body) = 0;
    // A share from 0 to 1 on the task bar entry; none takes it away.
    virtual void showProgress(std::optional<double> share) = 0;

protected:
    DesktopShell() = default;
};
