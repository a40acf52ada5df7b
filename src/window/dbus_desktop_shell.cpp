/*
 * Turns notices and progress shares into D-Bus messages without waiting for an answer. A notice
 * goes out at once when bodyMarkup_ is known; until then it waits in waiting_ while one
 * GetCapabilities call runs, and the reply handler sends what has gathered, in order. An error
 * reply leaves bodyMarkup_ unset, so the question stays open for the next notice.
 */
#include "window/dbus_desktop_shell.h"

#include "window/app_info.h"
#include "window/desktop_programs.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kLauncherEntry = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kLauncherEntryPath = QStringLiteral("/org/example/Tobrin/LauncherEntry");

QDBusMessage notificationCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kNotifications, kNotificationsPath, kNotifications, method);
}

// The markup that notification services read is a small part of HTML, in
// which these three are special.
QString escapedForMarkup(QString text)
{
    // The ampersand goes first: the other two replacements bring in ampersands of their own, and a
    // < already turned into &lt; would end as &amp;lt;.
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}
}

DBusDesktopShell::DBusDesktopShell(std::optional<QDBusConnection> bus, QObject *parent)
    : QObject(parent), bus_(std::move(bus))
{
}

DBusDesktopShell::~DBusDesktopShell() = default;

QDBusConnection &DBusDesktopShell::bus()
{
    // A connection given to the constructor is kept; otherwise the session bus is fetched here, at
    // the first use.
    if (!bus_)
        bus_ = QDBusConnection::sessionBus();
    return *bus_;
}

void DBusDesktopShell::notify(const QString &summary, const QString &body)
{
    if (!bus().isConnected())
        return;
    // This asks whether the answer is known, not what it is: a service known to read no markup
    // also gets its notice at once.
    if (bodyMarkup_) {
        send({summary, body});
        return;
    }
    // Queued before asking, so that a notice arriving while a question is under way leaves with
    // the earlier ones.
    waiting_.push_back({summary, body});
    askCapabilities();
}

void DBusDesktopShell::askCapabilities()
{
    if (asking_)
        return;
    asking_ = true;
    // The watcher is a child of this object, which is also the connection's context, so no answer
    // reaches a destroyed shell. A service that stays silent counts as an error after
    // kCallTimeoutMs.
    auto *watcher = new QDBusPendingCallWatcher(
        bus().asyncCall(notificationCall(QStringLiteral("GetCapabilities")), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        // The watcher is still emitting its signal here and must not be deleted directly.
        call->deleteLater();
        asking_ = false;
        const QDBusPendingReply<QStringList> reply = *call;
        std::vector<Notice> waiting;
        waiting.swap(waiting_);
        // No service: the notices are dropped, and the next one asks again,
        // in case a service has started meanwhile.
        if (reply.isError())
            return;
        // Must be set before the loop, because send() dereferences it.
        bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
        for (const Notice &notice : waiting)
            send(notice);
    });
}

void DBusDesktopShell::send(const Notice &notice)
{
    QDBusMessage call = notificationCall(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), AppInfo::DesktopId}};
    // The arguments go by position and type: 0u replaces no earlier notification, and -1 leaves
    // the display time to the service.
    call << AppInfo::Name << 0u << AppInfo::DesktopId << notice.summary
         << (*bodyMarkup_ ? escapedForMarkup(notice.body) : notice.body) << QStringList() << hints << -1;
    // The answer (the notification's number, or an error) is not needed.
    bus().asyncCall(call, kCallTimeoutMs);
}

void DBusDesktopShell::showProgress(std::optional<double> share)
{
    if (!bus().isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(kLauncherEntryPath, kLauncherEntry, QStringLiteral("Update"));
    // Without a share a message is still sent, with the bar switched off; staying silent would
    // leave the last share standing.
    const QVariantMap properties = share
        ? QVariantMap{{QStringLiteral("progress"), *share}, {QStringLiteral("progress-visible"), true}}
        : QVariantMap{{QStringLiteral("progress"), 0.0}, {QStringLiteral("progress-visible"), false}};
    update << QStringLiteral("application://%1.desktop").arg(AppInfo::DesktopId) << properties;
    bus().send(update);
}

bool DBusDesktopShell::open(const QUrl &url)
{
    return DesktopPrograms::open(url);
}
