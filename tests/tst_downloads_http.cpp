// Downloads end to end: the main window's download logic with the libcurl
// transfer component, against the scripted server, in a scratch directory.
#include "base/body_storage.h"
#include "base/memory_bounds.h"
#include "list/download_row.h"
#include "list/list_handlers.h"
#include "platform/curl/curl_transfer.h"
#include "platform/listview/list_view.h"
#include "support/http_fixture.h"
#include "support/http_window.h"
#include "support/patterns.h"
#include "support/proxy_environment.h"
#include "support/recording_messages.h"
#include "support/tls_fixture.h"
#include "support/unnamed_files.h"
#include "support/work_dir.h"
#include "transfer/status_texts.h"
#include "window/varkel.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <set>

using Serve = HttpFixture::Serve;
using namespace std::chrono_literals;

namespace {
using HttpWindowWait::kSettleMs;
using HttpWindowWait::kWaitMs;

// What the folder holds after the download: nothing, the body under the
// row's name, an empty file; or, for a body that broke off, nothing either
// (the bytes that arrived are not seen in the folder).
enum class FileHolds { Nothing, Body, Empty, BrokenBody };

// How far the file on disk may fall behind the byte count the row shows:
// the output file's hand-over interval, and time for the writer and for
// the event loop's turns.
constexpr qint64 kMostBehindMs = 1500;

// What the body has on disk while it arrives, without a name yet.
qint64 sizeOnDisk(const WorkDir &dir)
{
    return unnamedFileSize(dir.path());
}

}

Q_DECLARE_METATYPE(FileHolds)

class TestDownloadsHttp : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpFixture> server_;

private Q_SLOTS:
    void initTestCase()
    {
        reachLoopbackDirectly();
        server_ = std::make_unique<HttpFixture>();
    }

    void downloadEndsAsTheUserSeesIt_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("status");  // the Status cell begins with this
        QTest::addColumn<QString>("size");
        QTest::addColumn<FileHolds>("file");
        QTest::addColumn<QByteArray>("bytes");  // what the file holds when it holds the body

        const HttpFixture &s = *server_;
        const QString unknown = CellText::UnknownSize;
        const QString length = QString::number(s.body().size());
        const auto row = [&s](const char *name, Serve serve, const QString &status, const QString &size,
                              FileHolds file, int timeoutMs = 5000) {
            QTest::newRow(name) << s.url(serve) << timeoutMs << status << size << file << s.bytesSent(serve);
        };
        row("good download", Serve::WithLength, StatusText::Done, length, FileHolds::Body);
        row("chunked", Serve::Chunked, StatusText::Done, unknown, FileHolds::Body);
        row("content length 0", Serve::LengthZero, StatusText::Done, unknown, FileHolds::Empty);
        row("no content length", Serve::CloseDelimited, StatusText::Done, unknown, FileHolds::Body);
        row("empty body", Serve::EmptyChunked, StatusText::Done, unknown, FileHolds::Empty);
        row("redirect chain", Serve::RedirectChain, StatusText::Done, length, FileHolds::Body);
        row("empty content length", Serve::LengthEmpty, QStringLiteral("Ungültige Antwort des Servers: "), unknown,
            FileHolds::Nothing);
        row("content length not a number", Serve::LengthNotANumber, QStringLiteral("Ungültige Antwort des Servers: "),
            unknown, FileHolds::Nothing);
        row("content length beyond 64 bits", Serve::LengthOverflow, QStringLiteral("Ungültige Antwort des Servers: "),
            unknown, FileHolds::Nothing);
        row("over 2 GiB announced, fewer sent", Serve::LengthOver2GiB, QStringLiteral("Übertragung unvollständig: "),
            QStringLiteral("3000000000"), FileHolds::BrokenBody);
        row("body breaks off early", Serve::Truncated, QStringLiteral("Übertragung unvollständig: "), length,
            FileHolds::BrokenBody);
        row("stall", Serve::StallAfterBytes, QStringLiteral("Zeitüberschreitung: "), length, FileHolds::BrokenBody,
            500);
        row("404", Serve::NotFound, QStringLiteral("HTTP-Fehler 404 von 127.0.0.1: Nicht gefunden"), unknown, FileHolds::Nothing);
        row("500", Serve::ServerError, QStringLiteral("HTTP-Fehler 500 von 127.0.0.1: Interner Serverfehler"), unknown,
            FileHolds::Nothing);

        const auto refused = [&unknown](const char *name, const QString &url, const QString &status) {
            QTest::newRow(name) << url << 5000 << status << unknown << FileHolds::Nothing << QByteArray();
        };
        refused("unreachable port", QStringLiteral("http://127.0.0.1:%1/file.bin").arg(HttpFixture::unusedPort()),
                QStringLiteral("Verbindung abgelehnt: "));
        refused("empty URL", QString(), QStringLiteral("Ungültige Adresse: "));
        refused("unsupported scheme", QStringLiteral("ftp://127.0.0.1/file.bin"),
                QStringLiteral("Protokoll nicht unterstützt: ftp"));
    }

    void downloadEndsAsTheUserSeesIt()
    {
        QFETCH(QString, url);
        QFETCH(int, timeoutMs);
        QFETCH(QString, status);
        QFETCH(QString, size);
        QFETCH(FileHolds, file);
        QFETCH(QByteArray, bytes);

        WorkDir dir;
        HttpWindow w{std::chrono::milliseconds(timeoutMs)};
        const RowId row = w.add(url);
        const QString name = w.cell(row, ColName);
        QVERIFY(w.download(row));

        QVERIFY2(w.cell(row, ColStatus).startsWith(status), qPrintable(w.cell(row, ColStatus)));
        QCOMPARE(w.cell(row, ColSize), size);
        switch (file) {
        case FileHolds::Nothing:
            QCOMPARE(dir.files(), QStringList());
            QCOMPARE(w.cell(row, ColProgress), QStringLiteral("0"));
            break;
        case FileHolds::Empty:
        case FileHolds::Body:
            QCOMPARE(dir.files(), QStringList{name});  // and no stray files
            QVERIFY(dir.read(name) == (file == FileHolds::Empty ? QByteArray() : bytes));
            QCOMPARE(w.cell(row, ColProgress), QString::number(bytes.size()));
            break;
        case FileHolds::BrokenBody:
            QCOMPARE(dir.files(), QStringList());
            QCOMPARE(w.cell(row, ColProgress), QString::number(bytes.size()));
            break;
        }
        QVERIFY(w.messages->shown.isEmpty());

        // The slot is free: a second tick starts a new transfer.
        const int reportsBefore = w.reports;
        QVERIFY(w.download(row));
        QVERIFY(w.reports > reportsBefore);
        QVERIFY2(w.cell(row, ColStatus).startsWith(status), qPrintable(w.cell(row, ColStatus)));
    }

    // A failed download leaves nothing that harms the next: each failure
    // comes after a download of the session and is followed by good ones
    // over HTTP and HTTPS, which end "Fertig" with the whole body.
    void aDownloadAfterAFailureEndsDone_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("proxyVariable");  // set for the failing download when not empty
        QTest::addColumn<QString>("status");            // how its Status cell begins

        // A label longer than 63 characters: the C library refuses the name
        // before any query is made.
        const QByteArray unknownHost = "kein-" + QByteArray(64, 'x') + ".example";
        const auto answer = [this](const char *name, const QByteArray &bytes, const QString &status) {
            QTest::newRow(name) << server_->url(server_->addRawAnswer(bytes)) << QByteArray() << status;
        };
        QTest::newRow("unknown host") << QString::fromLatin1("http://" + unknownHost + "/file.bin") << QByteArray()
                                      << QStringLiteral("Rechnername nicht gefunden: ");
        QTest::newRow("unknown proxy") << QStringLiteral("http://files.example/file.bin")
                                       << "http://" + unknownHost + ":3128"
                                       << QStringLiteral("Proxy-Rechnername nicht gefunden: ");
        answer("redirect to ftp:", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/file.bin\r\nContent-Length: 0\r\n\r\n",
               QStringLiteral("Protokoll nicht unterstützt: "));
        answer("interim answer, then a folded line",
               "HTTP/1.1 100 Continue\r\n X: fold\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
               QStringLiteral("Ungültige Antwort des Servers: "));
        answer("body cut off", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(500, 'c'),
               QStringLiteral("Übertragung unvollständig: "));
    }

    void aDownloadAfterAFailureEndsDone()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, proxyVariable);
        QFETCH(QString, status);

        TlsFixture secure;
        const QByteArray secureBody = patternBytes(70000, 5);
        const QString secureUrl = secure.url(secure.addRawAnswer(
            "HTTP/1.1 200 OK\r\nContent-Length: 70000\r\nConnection: close\r\n\r\n" + secureBody));
        WorkDir dir;
        HttpWindow w;
        static_cast<CurlTransfer &>(w.window->Inet1()).setTrustedCertificates(secure.certificatePem());
        const auto good = [&](const QString &goodUrl, const QByteArray &body) {
            const RowId row = w.add(goodUrl);
            QVERIFY(w.download(row));
            QCOMPARE(w.status(row), StatusText::Done);
            QVERIFY(dir.read(w.cell(row, ColName)) == body);
        };
        good(server_->url(Serve::WithLength), server_->body());
        {
            const ProxyVariable setting(proxyVariable.isEmpty() ? QByteArray() : "http_proxy", proxyVariable);
            const RowId failing = w.add(url);
            QVERIFY(w.download(failing));
            QVERIFY2(w.status(failing).startsWith(status), qPrintable(w.status(failing)));
        }
        good(server_->url(Serve::Chunked), server_->body());
        good(secureUrl, secureBody);
        QVERIFY(w.messages->shown.isEmpty());
    }

    void aSecondDownloadCountsItsBodyFromNothing()
    {
        WorkDir dir;
        HttpWindow w;
        const qsizetype requestsBefore = qsizetype(server_->requests().size());
        const RowId row = w.add(server_->url(Serve::WithLength));
        QVERIFY(w.download(row));
        QVERIFY(w.download(row));
        QCOMPARE(qsizetype(server_->requests().size()), requestsBefore + 2);
        QCOMPARE(w.cell(row, ColStatus), StatusText::Done);
        QCOMPARE(w.cell(row, ColProgress), QString::number(server_->body().size()));
        QVERIFY(dir.read(w.cell(row, ColName)) == server_->body());  // written anew, not appended
        QVERIFY(w.cell(row, ColCPS).toLongLong() > 0);  // the average rate
    }

    void untickWhileReceivingCancels()
    {
        WorkDir dir;
        HttpWindow w;
        const RowId row = w.add(server_->url(Serve::Slow));
        // The receive loop runs inside the event processing, so the untick
        // comes from a timer, as a click would come from the user.
        QTimer untick;
        bool unticked = false;
        connect(&untick, &QTimer::timeout, this, [&] {
            if (!unticked && w.cell(row, ColProgress) != QStringLiteral("0")) {
                unticked = true;
                w.click(row, false);
            }
        });
        untick.start(10);
        w.click(row, true);
        QTRY_VERIFY_WITH_TIMEOUT(unticked && w.idle(), kWaitMs);
        QTest::qWait(kSettleMs);

        QCOMPARE(w.cell(row, ColStatus), StatusText::Disconnected);
        QVERIFY(!w.list->Checked(row));
        QCOMPARE(dir.files(), QStringList());  // nothing of a body that is not whole
        const qint64 received = w.cell(row, ColProgress).toLongLong();
        QVERIFY(received > 0 && received < server_->body().size());

        // And the next tick runs a whole download.
        const RowId other = w.add(server_->url(Serve::WithLength));
        QVERIFY(w.download(other));
        QCOMPARE(w.cell(other, ColStatus), StatusText::Done);
    }

    // What a download holds of its body is bounded by its storage, however
    // small the chunks the server cuts it into, and all of it is let go of
    // at the end, also when the download is cancelled midway.
    void memoryStaysBoundedWhateverTheChunks_data()
    {
        QTest::addColumn<int>("chunkSize");
        QTest::addColumn<qsizetype>("bodySize");
        QTest::addColumn<bool>("cancel");  // untick once a quarter has arrived
        QTest::newRow("1-byte chunks") << 1 << (qsizetype(512) << 10) << false;
        QTest::newRow("10-byte chunks") << 10 << (qsizetype(2) << 20) << false;
        QTest::newRow("16 KiB chunks") << 16384 << (qsizetype(16) << 20) << false;
        QTest::newRow("1-byte chunks, cancelled") << 1 << (qsizetype(2) << 20) << true;
        // Cancelled while GetChunk hands out a block in kilobytes: it lets go of the rest.
        QTest::newRow("16 KiB chunks, cancelled") << 16384 << (qsizetype(64) << 20) << true;
    }
    void memoryStaysBoundedWhateverTheChunks()
    {
        QFETCH(int, chunkSize);
        QFETCH(qsizetype, bodySize);
        QFETCH(bool, cancel);
        const QByteArray body = patternBytes(bodySize, chunkSize);
        QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        answer.reserve(bodySize * 7 + 100);
        for (qsizetype at = 0; at < body.size(); at += chunkSize) {
            const QByteArrayView chunk = QByteArrayView(body).sliced(at, std::min<qsizetype>(chunkSize, body.size() - at));
            answer += QByteArray::number(chunk.size(), 16) + "\r\n";
            answer += chunk;
            answer += "\r\n";
        }
        answer += "0\r\n\r\n";
        HttpFixture server;
        const QString url = server.url(server.addRawAnswer(answer));

        WorkDir dir;
        const qsizetype idle = BodyBytes::storageAlive();
        BodyBytes::resetStoragePeak();
        {
            HttpWindow w(30s);
            const RowId row = w.add(url);
            QTimer untick;
            connect(&untick, &QTimer::timeout, this, [&] {
                if (w.list->Checked(row) && w.cell(row, ColProgress).toLongLong() >= bodySize / 4) {
                    untick.stop();
                    w.click(row, false);
                }
            });
            if (cancel)
                untick.start(1);
            QVERIFY(w.download(row));
            QCOMPARE(w.status(row), cancel ? StatusText::Disconnected : StatusText::Done);
            if (cancel)
                QCOMPARE(dir.files(), QStringList());
            else
                QVERIFY(dir.read(w.cell(row, ColName)) == body);
            QVERIFY2(BodyBytes::storagePeak() - idle <= MemoryBounds::kMostBodyStorage,
                     qPrintable(QString::number(BodyBytes::storagePeak() - idle)));
            // The transfer thread lets go of its blocks as it ends.
            QTRY_COMPARE(BodyBytes::storageAlive(), idle);
        }
        QCOMPARE(BodyBytes::storageAlive(), idle);
    }

    // A slow body: the Progress cell moves several times a second while it
    // arrives, however few bytes each moment brings, and the file grows with
    // it, never much behind, rather than waiting for a large block to fill.
    void theFileFollowsTheProgressShown()
    {
        WorkDir dir;
        HttpFixture slow;
        slow.setBody(patternBytes(256 * 1024));  // about four seconds
        HttpWindow w(30s);
        const RowId row = w.add(slow.url(Serve::Slow));
        const QString name = w.cell(row, ColName);
        struct Sample {
            qint64 ms, shown, onDisk;
        };
        std::vector<Sample> samples;
        QElapsedTimer clock;
        clock.start();
        // The receive loop runs inside the event processing: a timer samples.
        QTimer sample;
        connect(&sample, &QTimer::timeout, this, [&] {
            if (w.list->Checked(row))
                samples.push_back({clock.elapsed(), w.cell(row, ColProgress).toLongLong(), sizeOnDisk(dir)});
        });
        sample.start(50);
        QVERIFY(w.download(row));
        QCOMPARE(w.cell(row, ColStatus), StatusText::Done);
        QVERIFY(dir.read(name) == slow.body());

        const qint64 whole = slow.body().size();
        QVERIFY(std::any_of(samples.begin(), samples.end(),
                            [&](const Sample &s) { return s.onDisk > 0 && s.onDisk < whole; }));
        // The body takes about four seconds: two steps a second at the least.
        std::set<qint64> steps;
        for (const Sample &s : samples)
            if (s.shown > 0 && s.shown < whole)
                steps.insert(s.shown);
        QVERIFY2(steps.size() >= 8, qPrintable(QString::number(steps.size())));
        for (const Sample &now : samples) {
            for (const Sample &earlier : samples) {
                if (earlier.ms <= now.ms - kMostBehindMs)
                    QVERIFY2(now.onDisk >= earlier.shown,
                             qPrintable(QStringLiteral("at %1 ms the file held %2 bytes; at %3 ms the row showed %4")
                                            .arg(now.ms).arg(now.onDisk).arg(earlier.ms).arg(earlier.shown)));
            }
        }
    }

    // A stalled body: what the row shows as received is on disk about a
    // second later, while the transfer still waits.
    void aStallLeavesNothingShownUnwritten()
    {
        WorkDir dir;
        HttpWindow w(30s);
        const RowId row = w.add(server_->url(Serve::StallAfterBytes));
        QElapsedTimer stalled;  // since the row showed every byte that was sent
        qint64 onDiskAfterMs = -1;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!w.list->Checked(row))
                return;
            if (!stalled.isValid() && w.cell(row, ColProgress) == QString::number(HttpFixture::kStallPrefix))
                stalled.start();
            if (!stalled.isValid())
                return;
            if (sizeOnDisk(dir) == HttpFixture::kStallPrefix)
                onDiskAfterMs = stalled.elapsed();
            if (onDiskAfterMs >= 0 || stalled.elapsed() > 4 * kMostBehindMs)
                w.click(row, false);
        });
        watch.start(20);
        w.click(row, true);
        QTRY_VERIFY_WITH_TIMEOUT(stalled.isValid() && w.idle(), kWaitMs);
        QVERIFY2(onDiskAfterMs >= 0 && onDiskAfterMs <= kMostBehindMs, qPrintable(QString::number(onDiskAfterMs)));
        QCOMPARE(w.cell(row, ColStatus), StatusText::Disconnected);
        QCOMPARE(dir.files(), QStringList());
    }

    // The program ends when its window is closed, also while the receive loop
    // waits for a stalled server.
    void closingTheWindowDuringAStallEndsPromptly()
    {
        WorkDir dir;
        auto w = std::make_unique<HttpWindow>();
        w->window->show();
        const RowId row = w->add(server_->url(Serve::StallAfterBytes));
        QElapsedTimer sinceClose;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!sinceClose.isValid() && w->cell(row, ColProgress) == QString::number(HttpFixture::kStallPrefix)) {
                sinceClose.start();
                w->window->close();
            }
        });
        watch.start(10);
        QTimer bound;  // ends the test if the close does not
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        bound.start(kWaitMs);
        QTimer::singleShot(0, this, [&] { w->click(row, true); });

        QCOMPARE(QCoreApplication::exec(), 0);
        w.reset();
        QVERIFY(sinceClose.isValid());
        QVERIFY2(sinceClose.elapsed() < 1000, qPrintable(QString::number(sinceClose.elapsed())));
    }
};

QTEST_MAIN(TestDownloadsHttp)
#include "tst_downloads_http.moc"
