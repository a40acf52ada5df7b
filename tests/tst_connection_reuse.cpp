// Downloads one after another from one server: the libcurl component keeps
// the connection between them, and yet each request is its own (its
// headers, its end, its failure, its redirect rules).
#include "base/failure.h"
#include "platform/curl/curl_transfer.h"
#include "support/keep_alive_server.h"
#include "support/patterns.h"
#include "support/tls_fixture.h"
#include "support/transfer_run.h"
#include "support/work_dir.h"

#include <QtTest>

using Then = KeepAliveServer::Then;

namespace {

using Run = TransferRun;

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
private Q_SLOTS:
    void initTestCase()
    {
        // Requests to the test servers never go through a proxy.
        qputenv("no_proxy", "127.0.0.1,localhost");
        qputenv("NO_PROXY", "127.0.0.1,localhost");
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
        QCOMPARE(once.headers.value(QStringLiteral("X-Once")), QString("yes"));
        const Run plain = download(inet, server.url("/plain"));
        QVERIFY(plain.complete);
        QCOMPARE(plain.headers.value(QStringLiteral("X-Once")), std::nullopt);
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
