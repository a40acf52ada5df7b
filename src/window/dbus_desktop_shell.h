#pragma once

#include "window/desktop_shell.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

// The desktop as a session bus shows it: notifications through the
// freedesktop notification service (org.freedesktop.Notifications, with the
// program's icon and desktop entry named), and the task bar entry's progress
// through the launcher-entry signal (com.canonical.Unity.LauncherEntry) that
// Plasma's task manager and other docks read. Every call is asynchronous, and
// where no bus or no service answers nothing is shown and nothing reported.
// Files and folders are opened with the programs DesktopPrograms finds.
class DBusDesktopShell : public QObject, public DesktopShell {
    Q_OBJECT
public:
    // By default the session bus, connected on first use.
    explicit DBusDesktopShell(std::optional<QDBusConnection> bus = std::nullopt, QObject *parent = nullptr);
    ~DBusDesktopShell() override;

    void notify(const QString &summary, const QString &body) override;
    void showProgress(std::optional<double> share) override;
    bool open(const QUrl &url) override;

    static constexpr int kCallTimeoutMs = 5000;

private:
    struct Notice {
        QString summary;
        QString body;
    };
    QDBusConnection &bus();
    void askCapabilities();
    void send(const Notice &notice);

    std::optional<QDBusConnection> bus_;
    // Whether the service reads markup in a body, which is then escaped;
    // asked once the first notice is due, which waits for the answer.
    std::optional<bool> bodyMarkup_;
    bool asking_ = false;
    std::vector<Notice> waiting_;
};
