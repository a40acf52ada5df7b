// Downloads one after another from one server: the libcurl component keeps
// the connection between them, and yet each request is its own (its
// headers, its end, its failure, its redirect rules).
#include "base/failure.h"
#include "platform/curl/curl_transfer.h"
#include "support/http_fixture.h"
#include "support/keep_alive_server.h"
#include "support/patterns.h"
#include "support/proxy_environment.h"
#include "support/tls_fixture.h"
#include "support/transfer_run.h"
#include "support/work_dir.h"

#include <QtTest>

using Then = KeepAliveServer::Then;
using namespace std::chrono_literals;

namespace {
// A host name with a label longer than the 63 characters that DNS allows:
// the C library refuses it before any query is made, so that no test asks a
// name server off this machine.
const QByteArray kUnknownHost = "kein-" + QByteArray(64, 'x') + ".example";

using Run = TransferRun;

// A header that was asked for, as the response had it. (Looked up rather
// than copied out with a default, which GCC's sanitizer build takes for
// uninitialised.)
QString headerOf(const Run &run, const char *name)
{
    const auto found = run.headers.constFind(QString::fromLatin1(name));
    return found == run.headers.constEnd() || !*found ? QString() : **found;
}

// With `cancelAfter` bytes read, the request is cancelled as unticking does.
Run download(CurlTransfer &inet, const QString &url, qsizetype cancelAfter = -1)
{
    TransferRunOptions options;
    options.cancelAfter = cancelAfter;
    options.headers = {QStringLiteral("X-Once")};
    return runTransfer(inet, url, options);
}
}

class ConnectionReuseTest : public QObject {
    Q_OBJECT

    // The servers of the downloads after a failure: one over HTTP and one
    // over HTTPS that keep their connections, another HTTPS server whose
    // certificate is not trusted, and the fault server.
    std::unique_ptr<KeepAliveServer> plain_;
    std::unique_ptr<TlsFixture> secure_;
    std::unique_ptr<TlsFixture> untrusted_;
    std::unique_ptr<HttpFixture> faults_;
    QString plainGood_;
    QString secureGood_;
    const QByteArray plainBody_ = patternBytes(70000, 7);
    const QByteArray secureBody_ = patternBytes(70000, 8);

    // A good download over HTTP and one over HTTPS, each whole.
    void expectGoodDownloads(CurlTransfer &inet, const char *when)
    {
        for (const auto &[url, body] : {std::pair{plainGood_, plainBody_}, std::pair{secureGood_, secureBody_}}) {
            const Run run = download(inet, url);
            const QByteArray what = QByteArray(when) + ", " + url.toUtf8() + ": " + run.report.toUtf8()
                + run.chunkFailure.value_or(QString()).toUtf8();
            QVERIFY2(run.complete, what.constData());
            QVERIFY2(run.body == body, what.constData());
            QVERIFY2(!run.states.contains(icError), what.constData());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        reachLoopbackDirectly();
        plain_ = std::make_unique<KeepAliveServer>();
        secure_ = std::make_unique<TlsFixture>(TlsFixture::Certificate::Valid, TlsFixture::Connections::KeptOpen);
        untrusted_ = std::make_unique<TlsFixture>();
        faults_ = std::make_unique<HttpFixture>();
        plain_->setAnswer("/good", KeepAliveServer::ok(plainBody_));
        plainGood_ = plain_->url("/good");
        secureGood_ = secure_->url(secure_->addRawAnswer(KeepAliveServer::ok(secureBody_)));
    }

    // Whatever a download came to, the downloads after it in the same
    // component are whole: nothing that is kept from one request for the
    // next (libcurl's handles, connections, TLS sessions, the thread) makes
    // a later one fail or crash. Each failure comes after a first download
    // over HTTP and HTTPS, as in a session.
    void aDownloadAfterAnyOtherIsWhole_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("proxyVariable");  // set for the failing download when not empty
        QTest::addColumn<QByteArray>("proxy");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<qsizetype>("cancelAfter");  // cancelled as unticking does with this many bytes read
        QTest::addColumn<QString>("cause");           // how its report begins; empty: cancelled

        const auto row = [](const QString &name, const QString &url, const QString &cause, int timeoutMs = 10000,
                            qsizetype cancelAfter = -1, const QByteArray &variable = {},
                            const QByteArray &proxy = {}) {
            QTest::newRow(qPrintable(name)) << url << variable << proxy << timeoutMs << cancelAfter << cause;
        };
        int paths = 0;
        // The same answer from the HTTP and the HTTPS server. Over HTTP the
        // server goes on as `then` says; over HTTPS it keeps the connection
        // unless the answer says "Connection: close".
        const auto answer = [&](const char *name, const QByteArray &bytes, const QString &cause, Then then,
                                int timeoutMs = 10000, qsizetype cancelAfter = -1, const QString &secureCause = {}) {
            const QString path = QStringLiteral("/fault/%1").arg(++paths);
            plain_->setAnswer(path, bytes, then);
            row(QStringLiteral("%1 over http").arg(name), plain_->url(path), cause, timeoutMs, cancelAfter);
            QByteArray secureBytes = bytes;
            if (then == Then::Close)
                secureBytes.replace("\r\n\r\n", "\r\nConnection: close\r\n\r\n");
            row(QStringLiteral("%1 over https").arg(name), secure_->url(secure_->addRawAnswer(secureBytes)),
                secureCause.isEmpty() ? cause : secureCause, timeoutMs, cancelAfter);
        };
        const QString badAnswer = QStringLiteral("Ungültige Antwort des Servers: ");
        const QByteArray big = "HTTP/1.1 200 OK\r\nContent-Length: 4194304\r\n\r\n" + patternBytes(100000, 9);

        answer("404", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone", "HTTP-Fehler 404", Then::KeepOpen);
        answer("206", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-1/10\r\nContent-Length: 2\r\n\r\nab",
               "Unvollständige Antwort: ", Then::KeepOpen);
        answer("status line that is no HTTP", "HTTP/1.1  200 OK\r\nContent-Length: 2\r\n\r\nok", badAnswer,
               Then::KeepOpen);
        answer("two redirect targets",
               "HTTP/1.1 302 Found\r\nLocation: /a\r\nLocation: /b\r\nContent-Length: 0\r\n\r\n", badAnswer,
               Then::KeepOpen);
        answer("body cut off", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(500, 'c'),
               "Übertragung unvollständig: ", Then::Close);
        answer("cancel", big, QString(), Then::Stall, 10000, 50000);
        answer("broken chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\nzz\r\n", badAnswer,
               Then::KeepOpen);
        answer("lone CR in a field", "HTTP/1.1 200 OK\r\nX-Note: a\rb\r\nContent-Length: 2\r\n\r\nok", badAnswer,
               Then::KeepOpen);
        answer("interim answer, then a folded line",
               "HTTP/1.1 100 Continue\r\n X: fold\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", badAnswer,
               Then::KeepOpen);
        answer("stall", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(100, 's'),
               "Zeitüberschreitung: ", Then::Stall, 300);
        const QString refusedRedirect = QStringLiteral("Unsichere Weiterleitung abgelehnt: ");
        answer("redirect to ftp:", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/file\r\nContent-Length: 0\r\n\r\n",
               "Protokoll nicht unterstützt: ", Then::KeepOpen, 10000, -1, refusedRedirect);
        answer("redirect to file:", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
               "Protokoll nicht unterstützt: ", Then::KeepOpen, 10000, -1, refusedRedirect);
        plain_->setAnswer("/loop", "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
        row("redirect loop over http", plain_->url("/loop"), "Zu viele Weiterleitungen: ");
        row("redirect loop over https",
            secure_->url(secure_->addRawAnswer("HTTP/1.1 302 Found\r\nLocation: ?again\r\nContent-Length: 0\r\n\r\n")),
            "Zu viele Weiterleitungen: ");
        row("redirect from https to http",
            secure_->url(secure_->addRawAnswer("HTTP/1.1 302 Found\r\nLocation: " + plainGood_.toUtf8()
                                               + "\r\nContent-Length: 0\r\n\r\n")),
            refusedRedirect);

        const QString unknownHost = QStringLiteral("Rechnername nicht gefunden: ");
        row("unknown host over http", "http://" + kUnknownHost + "/file", unknownHost);
        row("unknown host over https", "https://" + kUnknownHost + "/file", unknownHost);
        const QString unknownProxy = QStringLiteral("Proxy-Rechnername nicht gefunden: ");
        row("unknown proxy for http", QStringLiteral("http://files.example/file"), unknownProxy, 10000, -1,
            "http_proxy", "http://" + kUnknownHost + ":3128");
        row("unknown proxy for https", QStringLiteral("https://files.example/file"), unknownProxy, 10000, -1,
            "https_proxy", "http://" + kUnknownHost + ":3128");
        const quint16 unused = HttpFixture::unusedPort();
        row("refused connection over http", QStringLiteral("http://127.0.0.1:%1/file").arg(unused),
            "Verbindung abgelehnt: ");
        row("refused connection over https", QStringLiteral("https://127.0.0.1:%1/file").arg(unused),
            "Verbindung abgelehnt: ");
        row("untrusted certificate",
            untrusted_->url(untrusted_->addRawAnswer(KeepAliveServer::ok("untrusted"))), "Zertifikatsfehler: ");
        row("TLS to a plain port", QString(plainGood_).replace("http:", "https:"),
            "Sichere Verbindung fehlgeschlagen: ");
        row("plain HTTP to a TLS port", QString(secureGood_).replace("https:", "http:"), "Verbindung unterbrochen: ");
        row("unknown scheme", QStringLiteral("ftp://127.0.0.1/file"), "Protokoll nicht unterstützt: ");
        row("empty URL", QString(), "Ungültige Adresse: ");

        // The fault server's own kinds, one connection each.
        using Serve = HttpFixture::Serve;
        row("fault server: broken chunk size", faults_->url(Serve::BrokenChunked), badAnswer);
        row("fault server: chunks cut off", faults_->url(Serve::ChunkedCut), "Übertragung unvollständig: ");
        row("fault server: reset mid-body", faults_->url(Serve::ResetMidBody), "Verbindung unterbrochen: ");
        row("fault server: redirect loop", faults_->url(Serve::RedirectLoop), "Zu viele Weiterleitungen: ");
        row("fault server: stall before the head", faults_->url(Serve::StallBeforeHead), "Zeitüberschreitung: ",
            300);
    }

    void aDownloadAfterAnyOtherIsWhole()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, proxyVariable);
        QFETCH(QByteArray, proxy);
        QFETCH(int, timeoutMs);
        QFETCH(qsizetype, cancelAfter);
        QFETCH(QString, cause);

        CurlTransfer inet;
        inet.setTrustedCertificates(secure_->certificatePem());
        expectGoodDownloads(inet, "before");
        {
            const ProxyVariable setting(proxyVariable, proxy);
            inet.setRequestTimeout(std::chrono::milliseconds(timeoutMs));
            const Run failed = download(inet, url, cancelAfter);
            inet.setRequestTimeout(CurlTransfer::kDefaultRequestTimeout);
            QVERIFY(!failed.complete);
            const QString report = failed.chunkFailure.value_or(failed.report);
            if (cause.isEmpty()) {
                QCOMPARE(failed.states.last(), int(icDisconnected));
            } else {
                QVERIFY2(report.startsWith(cause), qPrintable(report));
            }
        }
        expectGoodDownloads(inet, "after");
    }

    void downloadsFromOneServerShareItsConnection()
    {
        KeepAliveServer server;
        server.setAnswer("/a", KeepAliveServer::ok(patternBytes(70000, 1)));
        server.setAnswer("/b", KeepAliveServer::ok(patternBytes(5000, 2)));
        CurlTransfer inet;
        const Run first = download(inet, server.url("/a"));
        const Run second = download(inet, server.url("/b"));
        QVERIFY(first.complete && second.complete);
        QCOMPARE(first.body, patternBytes(70000, 1));
        QCOMPARE(second.body, patternBytes(5000, 2));
        QCOMPARE(server.connections(), 1);
        // The second made no connection of its own, and says nothing about one.
        QVERIFY(!second.states.contains(icConnecting));
        QVERIFY(second.states.contains(icRequestSent));
    }

    void httpsDownloadsShareTheirConnection()
    {
        TlsFixture secure(TlsFixture::Certificate::Valid, TlsFixture::Connections::KeptOpen);
        const QByteArray body = patternBytes(20000, 4);
        const QString file = secure.url(secure.addRawAnswer(KeepAliveServer::ok(body)));
        CurlTransfer inet;
        inet.setTrustedCertificates(secure.certificatePem());
        QCOMPARE(download(inet, file).body, body);
        QCOMPARE(download(inet, file).body, body);
        QCOMPARE(download(inet, file).body, body);
        QCOMPARE(secure.connections(), 1);
    }

    // A TLS session outlives the download that made it: the next download
    // from a server that closes every connection resumes it rather than
    // making a new handshake. A download that fails leaves nothing: the one
    // after it starts afresh.
    void tlsSessionsOutliveOnlyACleanEnd()
    {
        TlsFixture secure;
        const QByteArray body = patternBytes(20000, 4);
        const QString file = secure.url(secure.addRawAnswer(KeepAliveServer::ok(body, "Connection: close\r\n")));
        const QString missing = secure.url(secure.addRawAnswer(
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        CurlTransfer inet;
        inet.setTrustedCertificates(secure.certificatePem());
        QCOMPARE(download(inet, file).body, body);
        QCOMPARE(download(inet, file).body, body);
        QCOMPARE(secure.connections(), 2);
        QCOMPARE(secure.resumedSessions(), 1);

        QVERIFY(download(inet, missing).states.contains(icError));  // resumed, then failed
        QCOMPARE(secure.resumedSessions(), 2);
        QCOMPARE(download(inet, file).body, body);
        QCOMPARE(secure.connections(), 4);
        QCOMPARE(secure.resumedSessions(), 2);
    }

    // A server may close a connection that it kept open: the next download
    // makes a new one, whether or not the close has arrived yet.
    void aServerThatClosesGetsANewConnection_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("after a while") << 100;
    }
    void aServerThatClosesGetsANewConnection()
    {
        QFETCH(int, pauseMs);
        KeepAliveServer server;
        server.setAnswer("/a", KeepAliveServer::ok("first"), Then::Close);
        server.setAnswer("/b", KeepAliveServer::ok("second"));
        CurlTransfer inet;
        QVERIFY(download(inet, server.url("/a")).complete);
        QTest::qWait(pauseMs);
        const Run second = download(inet, server.url("/b"));
        QVERIFY(second.complete);
        QCOMPARE(second.body, QByteArray("second"));
        QCOMPARE(server.connections(), 2);
    }

    // Nothing of one request reaches the next one on the same connection:
    // not a header, not its failure, not its cancel.
    void eachRequestIsItsOwn()
    {
        KeepAliveServer server;
        server.setAnswer("/once", KeepAliveServer::ok("with a header", "X-Once: yes\r\n"));
        server.setAnswer("/plain", KeepAliveServer::ok("without"));
        server.setAnswer("/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone");
        CurlTransfer inet;

        const Run once = download(inet, server.url("/once"));
        QCOMPARE(headerOf(once, "X-Once"), QString("yes"));
        const Run plain = download(inet, server.url("/plain"));
        QVERIFY(plain.complete);
        QVERIFY(headerOf(plain, "X-Once").isNull());
        QCOMPARE(plain.contentLength, QString("7"));
        QCOMPARE(server.connections(), 1);

        const Run missing = download(inet, server.url("/missing"));
        QVERIFY(missing.states.contains(icError));
        QVERIFY(missing.report.contains("404"));
        const Run after = download(inet, server.url("/plain"));
        QVERIFY(after.complete);
        QCOMPARE(after.body, QByteArray("without"));
        QVERIFY(!after.states.contains(icError));
        QCOMPARE(after.report, QString());
    }

    void aCancelledDownloadLeavesTheNextOneWhole()
    {
        KeepAliveServer server;
        const QByteArray big = patternBytes(4 * 1024 * 1024, 3);
        // The head and a part of the body, then nothing until the client gives up.
        server.setAnswer("/stalls", "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(big.size())
                                        + "\r\n\r\n" + big.left(100000),
                         Then::Stall);
        server.setAnswer("/whole", KeepAliveServer::ok(big));
        CurlTransfer inet;
        const Run cancelled = download(inet, server.url("/stalls"), 50000);
        QVERIFY(!cancelled.complete);
        QCOMPARE(cancelled.states.last(), icDisconnected);
        const Run whole = download(inet, server.url("/whole"));
        QVERIFY(whole.complete);
        QCOMPARE(whole.body, big);
        QCOMPARE(whole.report, QString());
        // The connection of a cancelled download is not used again.
        QCOMPARE(server.connections(), 2);
        QCOMPARE(server.requests().back().connection, 1);
    }

    // A download begun over https follows only https; one begun over http
    // after it follows http as before, and the rule holds again after that.
    void redirectRulesAreEachRequestsOwn()
    {
        TlsFixture secure;
        KeepAliveServer plain;
        plain.setAnswer("/file", KeepAliveServer::ok("plain file"));
        plain.setAnswer("/moved", "HTTP/1.1 302 Found\r\nLocation: " + plain.url("/file").toUtf8()
                                      + "\r\nContent-Length: 0\r\n\r\n");
        const QString secureFile = secure.url(secure.addRawAnswer(
            "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nsecure file"));
        const QString downgrade = secure.url(secure.addRawAnswer(
            "HTTP/1.1 302 Found\r\nLocation: " + plain.url("/file").toUtf8()
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        CurlTransfer inet;
        inet.setTrustedCertificates(secure.certificatePem());

        QCOMPARE(download(inet, secureFile).body, QByteArray("secure file"));
        const Run followed = download(inet, plain.url("/moved"));
        QVERIFY(followed.complete);
        QCOMPARE(followed.body, QByteArray("plain file"));
        const Run refused = download(inet, downgrade);
        QVERIFY(!refused.complete);
        QVERIFY(refused.states.contains(icError));
        QVERIFY(refused.report.contains(plain.url("/file")));
    }

    // SSL_CERT_FILE names the certificate authorities to trust, in place of
    // the system's, as for programs built on OpenSSL.
    void theCertificateFileOfTheEnvironmentIsTrusted()
    {
        TlsFixture secure;
        const QString file = secure.url(secure.addRawAnswer(
            "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ntrusts"));
        WorkDir dir;
        QFile authorities(dir.path() + "/authorities.pem");
        QVERIFY(authorities.open(QIODevice::WriteOnly));
        authorities.write(secure.certificatePem());
        authorities.close();

        {
            CurlTransfer untrusting;
            QVERIFY(download(untrusting, file).states.contains(icError));
        }
        const QByteArray before = qgetenv("SSL_CERT_FILE");
        const bool wasSet = qEnvironmentVariableIsSet("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", QFile::encodeName(authorities.fileName()));
        CurlTransfer trusting;  // reads it when made
        if (wasSet)
            qputenv("SSL_CERT_FILE", before);
        else
            qunsetenv("SSL_CERT_FILE");
        QCOMPARE(download(trusting, file).body, QByteArray("trusts"));
    }
};

QTEST_GUILESS_MAIN(ConnectionReuseTest)
#include "tst_connection_reuse.moc"
