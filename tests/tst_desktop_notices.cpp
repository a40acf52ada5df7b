#include "support/session_bus.h"
#include "support/window_fixture.h"
#include "support/work_dir.h"
#include "transfer/transfers.h"
#include "window/dbus_desktop_shell.h"
#include "window/download_announcer.h"
#include "window/download_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kAppUri = QStringLiteral("application://org.example.Tobrin.desktop");

struct Notice {
    QString appName;
    uint replacesId;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout;
};
}

// The desktop's notification service, as far as the program uses it.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities{QStringLiteral("body")};
    QList<Notice> notices;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        notices.append({appName, replacesId, appIcon, summary, body, actions, hints, timeout});
        return uint(notices.size());
    }
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
};

// What task bars read: the launcher entry's Update signals.
class LauncherEntryRecorder : public QObject {
    Q_OBJECT
public:
    QList<std::pair<QString, QVariantMap>> updates;

public Q_SLOTS:
    void update(const QString &uri, const QVariantMap &properties) { updates.append({uri, properties}); }
};

class DesktopNoticesTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<SessionBus> bus_;
    std::optional<QDBusConnection> serviceSide_;
    std::unique_ptr<FakeNotifications> service_;
    std::unique_ptr<LauncherEntryRecorder> launcher_;

    // The program's side of the bus, on a connection of its own.
    QDBusConnection programSide() const
    {
        return QDBusConnection::connectToBus(bus_->address(), QStringLiteral("program"));
    }
    void registerService()
    {
        QVERIFY(serviceSide_->registerObject(QStringLiteral("/org/freedesktop/Notifications"), service_.get(),
                                             QDBusConnection::ExportAllSlots));
        QVERIFY(serviceSide_->registerService(kService));
    }
    void unregisterService()
    {
        serviceSide_->unregisterService(kService);
        serviceSide_->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    // A window whose desktop is the test's bus, shown, and either the active
    // window or behind another one.
    struct Desktop {
        Desktop(const QDBusConnection &bus, bool active)
        {
            f.window->setShell(std::make_unique<DBusDesktopShell>(bus));
            f.window->show();
            QWidget *front = f.window.get();
            if (!active) {
                other.show();
                front = &other;
            }
            front->activateWindow();
            ok = QTest::qWaitForWindowActive(front);
        }
        // Adds a row for the URL and downloads it: a body of `size` bytes,
        // announced or not; `failAt` breaks it off at that chunk, and the
        // end is reported with `endReport` and `status`. Returns the row's
        // position.
        int download(const QString &url, int size, bool announce, int failAt = 0, int endReport = icDisconnected,
                     const QString &status = {})
        {
            f.handlers().AddDownload(url);
            int position = 1;
            while (position < f.list->Count() && f.cell(position, ColURL) != url)
                ++position;
            f.inet->setBody(QByteArray(size, 'x'), 1024);
            if (announce)
                f.inet->headers["Content-Length"] = QByteArray::number(size);
            f.inet->failChunkAt = failAt;
            f.inet->responseInfo = status;
            f.inet->answerCancelWith = endReport;
            f.click(position, true);
            f.inet->report(icResponseCompleted);
            return position;
        }
        WorkDir dir;
        WindowFixture f;
        QWidget other;
        bool ok = false;
    };

private Q_SLOTS:
    void initTestCase()
    {
        bus_ = std::make_unique<SessionBus>();
        QVERIFY2(!bus_->address().isEmpty(), qPrintable(bus_->error()));
        serviceSide_ = QDBusConnection::connectToBus(bus_->address(), QStringLiteral("desktop"));
        QVERIFY2(serviceSide_->isConnected(), qPrintable(serviceSide_->lastError().message()));
        service_ = std::make_unique<FakeNotifications>();
        launcher_ = std::make_unique<LauncherEntryRecorder>();
        QVERIFY(serviceSide_->connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                      QStringLiteral("Update"), launcher_.get(),
                                      SLOT(update(QString,QVariantMap))));
        QVERIFY(programSide().isConnected());
    }
    void init()
    {
        service_->notices.clear();
        service_->capabilities = {QStringLiteral("body")};
        launcher_->updates.clear();
        registerService();
    }
    void cleanup() { unregisterService(); }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        bus_.reset();
    }

    // A download that ends while the user is in another window: the file's
    // name, and "Fertig" or what went wrong, with the program's icon and
    // desktop entry. A service that reads markup gets the text escaped.
    void anEndInTheBackgroundIsNotified_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("endReport");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("done") << 0 << 0 << "" << false << "Fertig";
        QTest::newRow("broken off") << 3 << int(icDisconnected) << "" << false << "Abgebrochen";
        QTest::newRow("an error, as it is") << 3 << int(icError) << "Fehler 500 <Server> & Co" << false
                                            << "Fehler 500 <Server> & Co";
        QTest::newRow("an error, for a service that reads markup")
            << 3 << int(icError) << "Fehler 500 <Server> & Co" << true << "Fehler 500 &lt;Server&gt; &amp; Co";
    }
    void anEndInTheBackgroundIsNotified()
    {
        QFETCH(int, failAt);
        QFETCH(int, endReport);
        QFETCH(QString, status);
        QFETCH(bool, markup);
        QFETCH(QString, body);
        if (markup)
            service_->capabilities << QStringLiteral("body-markup");
        Desktop desktop(programSide(), false);
        QVERIFY(desktop.ok);
        const int position =
            desktop.download(QStringLiteral("http://host/pub/bericht.pdf"), 5000, true, failAt, endReport, status);
        QTRY_COMPARE(service_->notices.size(), 1);
        const Notice &notice = service_->notices.first();
        QCOMPARE(notice.appName, QStringLiteral("Tobrin"));
        QCOMPARE(notice.replacesId, 0u);
        QCOMPARE(notice.appIcon, QStringLiteral("org.example.Tobrin"));
        QCOMPARE(notice.summary, desktop.f.cell(position, ColName));
        QVERIFY(notice.summary.endsWith(QStringLiteral("bericht.pdf")));
        QCOMPARE(notice.body, body);
        QVERIFY(notice.actions.isEmpty());
        QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.example.Tobrin"));
        QCOMPARE(notice.timeout, -1);
        // A second one needs no second question for the capabilities.
        const int second = desktop.download(QStringLiteral("http://host/pub/zweite.pdf"), 10, true);
        QCOMPARE(desktop.f.cell(second, ColStatus), QStringLiteral("Fertig"));
        QTRY_COMPARE(service_->notices.size(), 2);
        QVERIFY(service_->notices.last().summary.endsWith(QStringLiteral("zweite.pdf")));
        QCOMPARE(service_->notices.last().body, QStringLiteral("Fertig"));
    }

    // The user who looks at the window sees the row; the desktop says nothing.
    void nothingIsNotifiedWhileTheWindowIsActive()
    {
        Desktop desktop(programSide(), true);
        QVERIFY(desktop.ok);
        desktop.download(QStringLiteral("http://host/pub/bericht.pdf"), 5000, true);
        QCOMPARE(desktop.f.cell(1, ColStatus), QStringLiteral("Fertig"));
        // The launcher entry's last word is on the bus after the notice would be.
        QTRY_VERIFY(!launcher_->updates.isEmpty()
                    && !launcher_->updates.last().second.value(QStringLiteral("progress-visible")).toBool());
        QTest::qWait(200);
        QVERIFY(service_->notices.isEmpty());
    }

    // The task bar entry shows the running download's share, from 0 to
    // the whole, and nothing once it has ended; for a body of unknown size
    // it shows no share.
    void theTaskBarEntryShowsTheShare_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::newRow("known size") << true;
        QTest::newRow("unknown size") << false;
    }
    void theTaskBarEntryShowsTheShare()
    {
        QFETCH(bool, announce);
        Desktop desktop(programSide(), true);
        QVERIFY(desktop.ok);
        desktop.download(QStringLiteral("http://host/pub/bild.iso"), 5000, announce);
        if (!announce) {
            QTest::qWait(300);
            QVERIFY(launcher_->updates.isEmpty());
            return;
        }
        QTRY_VERIFY(launcher_->updates.size() >= 3);
        QList<double> shares;
        for (const auto &[uri, properties] : launcher_->updates) {
            QCOMPARE(uri, kAppUri);
            if (properties.value(QStringLiteral("progress-visible")).toBool())
                shares << properties.value(QStringLiteral("progress")).toDouble();
        }
        QCOMPARE(shares.first(), 0.0);
        QCOMPARE(shares.last(), 1.0);
        QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));
        QCOMPARE(launcher_->updates.last().second.value(QStringLiteral("progress-visible")), QVariant(false));
    }

    // A download whose row is removed while its body arrives leaves nothing
    // shown of it: not its share in the task bar, not the screen reader's
    // progress bar, which would stand for the next download too.
    void aRemovedDownloadLeavesNothingShown()
    {
        Desktop desktop(programSide(), true);
        QVERIFY(desktop.ok);
        WindowFixture &f = desktop.f;
        bool barShown = false;
        f.inet->onChunkRequest = [&f, &barShown](int chunk) {
            if (chunk != 3)
                return;
            // Long enough for the bar to show and the share to be told.
            QTest::qWait(int(DownloadAnnouncer::kProgressAfter.count()) + 2 * int(Transfers::kProgressInterval.count()));
            barShown = f.window->announcer().downloading();
            f.list->SetSelected(f.row(1), true);
            f.handlers().delClicked();
        };
        desktop.download(QStringLiteral("http://host/pub/gross.iso"), 50000, true);
        QVERIFY(barShown);
        QTRY_VERIFY2(f.list->Count() == 0 && f.window->Inet1().Tag().isEmpty(),
                     qPrintable(QStringLiteral("%1 rows, marker \"%2\", %3 chunks").arg(f.list->Count()).arg(f.window->Inet1().Tag()).arg(f.inet->chunkRequests)));
        f.inet->onChunkRequest = nullptr;
        QVERIFY(!f.window->announcer().downloading());
        QTRY_VERIFY(!launcher_->updates.isEmpty()
                    && !launcher_->updates.last().second.value(QStringLiteral("progress-visible")).toBool());
    }

    // Without a notification service the program goes on as before, and says
    // nothing; one that starts later gets the next notice.
    void withoutAServiceNothingGoesWrong()
    {
        unregisterService();
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        Desktop desktop(programSide(), false);
        QVERIFY(desktop.ok);
        desktop.download(QStringLiteral("http://host/pub/erste.pdf"), 100, true);
        QCOMPARE(desktop.f.cell(1, ColStatus), QStringLiteral("Fertig"));
        QTest::qWait(300);
        // It is asked afresh what it reads.
        service_->capabilities << QStringLiteral("body-markup");
        registerService();
        const int second = desktop.download(QStringLiteral("http://host/pub/zweite.pdf"), 5000, true, 3, icError,
                                            QStringLiteral("Fehler <Server>"));
        QTRY_COMPARE(desktop.f.cell(second, ColStatus), QStringLiteral("Fehler <Server>"));
        QTRY_COMPARE(service_->notices.size(), 1);
        QVERIFY(service_->notices.first().summary.endsWith(QStringLiteral("zweite.pdf")));
        QCOMPARE(service_->notices.first().body, QStringLiteral("Fehler &lt;Server&gt;"));
    }

    // Without a bus at all, neither a notice nor the share waits or warns.
    void withoutABusNothingGoesWrong()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                   QStringLiteral("none"));
        QVERIFY(!none.isConnected());
        Desktop desktop(none, false);
        QVERIFY(desktop.ok);
        desktop.download(QStringLiteral("http://host/pub/bericht.pdf"), 5000, true);
        QCOMPARE(desktop.f.cell(1, ColStatus), QStringLiteral("Fertig"));
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }
};

QTEST_MAIN(DesktopNoticesTest)
#include "tst_desktop_notices.moc"
