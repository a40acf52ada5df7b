#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// What the program asks of the desktop beyond its own window: a
// notification, the share of the running download on the program's task bar
// entry (neither may block or fail where the desktop does not listen), and
// opening a file or folder with the desktop's program for it.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // A notification with a plain-text summary and body.
    virtual void notify(const QString &summary, const QString &body) = 0;
    // A share from 0 to 1 on the task bar entry; none takes it away.
    virtual void showProgress(std::optional<double> share) = 0;
    // Opens a local file or folder with the desktop's program for it; false,
    // starting nothing, where the desktop has none.
    virtual bool open(const QUrl &url) = 0;

protected:
    DesktopShell() = default;
};
