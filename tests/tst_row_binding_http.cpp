// The running download stays with its row while rows move, with the libcurl
// transfer component and a slow loopback server, so that the changes land
// while the body is being received.
#include "list/download_row.h"
#include "list/list_handlers.h"
#include "platform/curl/curl_transfer.h"
#include "support/http_fixture.h"
#include "support/http_window.h"
#include "support/proxy_environment.h"
#include "support/recording_messages.h"
#include "support/work_dir.h"
#include "transfer/transfers.h"
#include "window/varkel.h"

#include <QHeaderView>
#include <QTimer>
#include <QtTest>

using Serve = HttpFixture::Serve;

using HttpWindowWait::kWaitMs;

class RowBindingHttpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this once before the test functions, so it is done before the first transfer
    // starts.
    void initTestCase() { reachLoopbackDirectly(); }

    void rowsMovingDuringTheBody_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a new row sorts before it") << "add";
        QTest::newRow("rows above it are removed") << "remove above";
        QTest::newRow("the list is sorted by progress") << "sort";
        QTest::newRow("the row itself is removed") << "remove it";
    }
    void rowsMovingDuringTheBody()
    {
        QFETCH(QString, change);
        // Locals are destroyed in reverse order: the window goes first, then the working
        // directory, then the server it downloads from.
        HttpFixture server;
        WorkDir dir;
        HttpWindow w;
        const QString url = server.url(Serve::Slow);
        // Rows are held by id, since the change shifts their positions; Exists tells later whether
        // an id is still in the list.
        const RowId above = w.add("http://127.0.0.1:1/a/above.bin");
        const RowId active = w.add(url);
        const RowId below = w.add("zzz/below.bin");
        // Read now because the cell goes with the row in the removal case, while the file is still
        // looked up by this name.
        const QString name = w.list->SubItem(active, ColName);
        // The body takes over a second; the change comes while it is received
        // (the receive loop runs inside the report that the body is there).
        bool whileReceiving = false;
        // The lambda refers to locals of this function and fires during the wait below, while they
        // are alive. With the window as its context, the call is dropped if the window goes first.
        QTimer::singleShot(300, w.window.get(), [&] {
            whileReceiving = w.list->SubItem(active, ColStatus) == QString("Empfangen");
            if (change == "add") {
                w.add("http://127.0.0.1:1/0/first.bin");
            } else if (change == "remove above") {
                w.list->SetSelected(above, true);
                w.window->listHandlers().delClicked();
            } else if (change == "sort") {
                w.list->SetSubItem(above, ColProgress, "99999999");
                w.window->listHandlers().columnClick(ColProgress + 1);
            } else {
                w.list->SetSelected(active, true);
                w.window->listHandlers().delClicked();
            }
        });
        w.click(active, true);
        QTRY_VERIFY_WITH_TIMEOUT(w.window->Inet1().Tag().isEmpty(), kWaitMs);
        // Without this check the test could pass with the change landing before or after the body,
        // which would prove nothing.
        QVERIFY(whileReceiving);
        QVERIFY(w.messages->shown.isEmpty());
        QVERIFY(!w.window->transfers().outputFileOpen());

        if (change == "remove it") {
            QVERIFY(!w.list->Exists(active));
            // The partial file stays on disk and must be a true beginning of the body: shorter
            // than the whole, and equal to it byte for byte up to its own length.
            const QByteArray got = dir.read(name);
            QVERIFY(got.size() < server.body().size());
            QCOMPARE(got, server.body().left(got.size()));
        } else {
            QCOMPARE(w.list->SubItem(active, ColStatus), QString("Fertig"));
            QCOMPARE(w.list->SubItem(active, ColProgress), QString::number(server.body().size()));
            QVERIFY(!w.list->Checked(active));
            QCOMPARE(dir.read(name), server.body());
        }
        // Rows that were not downloaded must look untouched; above is skipped in the case that
        // removed it.
        for (const RowId other : {above, below}) {
            if (!w.list->Exists(other))
                continue;
            QCOMPARE(w.list->SubItem(other, ColStatus), QString("Wartet"));
            QVERIFY(!w.list->Ghosted(other));
            QVERIFY(!w.list->Checked(other));
        }
        // The slot is free: the next tick starts a new download.
        w.click(below, true);
        // Any status but the waiting one will do, since only the start matters here. The second
        // wait lets this download end before the window is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(w.list->SubItem(below, ColStatus) != QString("Wartet"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(w.window->Inet1().Tag().isEmpty(), kWaitMs);
    }
};

QTEST_MAIN(RowBindingHttpTest)
#include "tst_row_binding_http.moc"
