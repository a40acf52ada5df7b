// Long randomized runs of user actions and transfer events against the main
// window, with the download logic's invariants checked after every step:
// against a scripted component that keeps the real one's promises, and a
// shorter run against the libcurl component and a faulty loopback server.
//
// TOBRIN_SOAK_STEPS sets the length of the scripted run (the libcurl run
// takes a quarter of it), TOBRIN_SOAK_SEED repeats a run; the seed is printed
// at the start and in every failure.
#include "platform/curl/curl_transfer.h"
#include "support/http_fixture.h"
#include "support/patterns.h"
#include "support/proxy_environment.h"
#include "support/soak_session.h"
#include "support/soak_transfer.h"
#include "support/tls_fixture.h"

#include <QHash>
#include <QtTest>

using Serve = HttpFixture::Serve;
using namespace std::chrono_literals;

namespace {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kDefaultSteps = 1000;  // the sanitizers slow every step down
#else
constexpr int kDefaultSteps = 3000;
#endif

int soakSteps()
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("TOBRIN_SOAK_STEPS", &ok);
    return ok && steps > 0 ? steps : kDefaultSteps;
}

quint32 soakSeed()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("TOBRIN_SOAK_SEED").toUInt(&ok);
    return ok ? seed : QRandomGenerator::system()->generate();
}

// URLs whose file names are plain, odd, too long or no file at all.
QStringList scriptedUrls()
{
    QStringList urls{
        QStringLiteral("http://a/d/file.bin"),
        QStringLiteral("http://b.example/files/setup.exe"),
        QStringLiteral("https://c/pub/installer-2.zip"),
        QStringLiteral("http://d/x/abcdefgh.zip"),
        QStringLiteral("http://e/dir/"),
        QStringLiteral("http://f/get.php?id=5"),
        QStringLiteral("http://g/a/b/c.txt"),
        QStringLiteral("http://i/large/large.iso"),
        QStringLiteral("http://h/.."),
        QStringLiteral("http://h/a/.."),
        QStringLiteral("http://h/."),
        QStringLiteral("http://h/../../etc"),
        QStringLiteral("host/d/..\\..\\evil"),
        QStringLiteral("http://j/%2e%2e/%2e%2e"),
        QStringLiteral(".."),
        QStringLiteral("."),
        QStringLiteral("/.."),
        QStringLiteral("../x"),
        QString::fromLatin1(SoakSession::kFolderName),  // a folder of that name exists
        QStringLiteral("readme.txt"),
        QString(),
        QStringLiteral("line one\nline two"),
        QStringLiteral("http://k/") + QString(300, QLatin1Char('n')),  // a name too long for the file system
        QString(40000, QLatin1Char('w')),                              // long, without "/"
    };
    // The last "/" at position 32767: LocalFileName overflows; one earlier it
    // gives a name too long to open.
    urls << QString(32766, QLatin1Char('o')) + QStringLiteral("/name.bin");
    urls << QString(32765, QLatin1Char('p')) + QStringLiteral("/name.bin");
    return urls;
}

class ScriptedBackend : public SoakBackend {
public:
    std::unique_ptr<InternetTransfer> makeComponent() override
    {
        auto transfer = std::make_unique<SoakTransfer>();
        transfer_ = transfer.get();
        return transfer;
    }
    QString randomUrl(SoakRandom &random) override
    {
        static const QStringList urls = scriptedUrls();
        QString url = random.pick(urls);
        if (random.oneIn(4))
            url += QStringLiteral("?v=%1").arg(random(3));  // a few more names, each its own body
        return url;
    }
    std::optional<QByteArray> serverBytes(const QString &url) const override { return SoakTransfer::bodyFor(url); }
    void transferEvent(SoakRandom &random) override
    {
        transfer_->advance([&random](int bound) { return random(bound); });
    }
    bool settle(const std::function<bool()> &cond) override
    {
        for (int i = 0; i < 1000; ++i) {
            if (cond())
                return true;
            QCoreApplication::processEvents();
        }
        return cond();
    }
private:
    SoakTransfer *transfer_ = nullptr;  // owned by the window
};

// A label longer than 63 characters: the C library refuses the name before
// any query is made, so that the run asks no name server.
const QByteArray kUnknownHost = "kein-" + QByteArray(64, 'x') + ".example";

// The libcurl component against the loopback servers: every response mode,
// good and faulty, over HTTP and HTTPS, plus every other way a request
// fails (addresses where nothing answers or that name no host, an unknown
// proxy, refused redirects, untrusted certificates), mixed with good
// downloads from the same servers.
class CurlBackend : public SoakBackend {
public:
    // The proxy for https that the run sets: its name is unknown. Plain
    // http goes without one, and the servers are reached directly.
    static QByteArray unknownProxy() { return "http://" + kUnknownHost + ":3128"; }

    CurlBackend()
    {
        server_.setBody(patternBytes(30000, 7));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server_.port());
        for (const Serve serve : {Serve::WithLength, Serve::Chunked, Serve::CloseDelimited, Serve::LengthZero,
                                  Serve::EmptyChunked, Serve::LengthEmpty, Serve::LengthNotANumber, Serve::NotFound,
                                  Serve::ServerError, Serve::RedirectChain, Serve::RedirectLoop, Serve::RedirectNowhere,
                                  Serve::Truncated, Serve::BrokenChunked, Serve::ChunkedCut, Serve::ResetMidBody,
                                  Serve::StallAfterBytes, Serve::StallBeforeHead, Serve::Slow,
                                  Serve::EndlessHeaderLines}) {
            const QString path = HttpFixture::path(serve);
            urls_.insert(base + path, serve);
            // The same resource under another file name, with a dot segment
            // that the client folds away.
            urls_.insert(base + QStringLiteral("/a/..") + path, serve);
        }
        nowhere_ = QStringLiteral("http://127.0.0.1:%1/d/nothing.bin").arg(HttpFixture::unusedPort());

        const QByteArray body = server_.body();
        const QByteArray good = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        const QString secureGood = secure_.url(secure_.addRawAnswer(good + body));
        const QByteArray faults[] = {
            "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-1/10\r\nContent-Length: 2\r\n\r\nab",
            "HTTP/1.1  200 OK\r\nContent-Length: 2\r\n\r\nok",
            "HTTP/1.1 302 Found\r\nLocation: /a\r\nLocation: /b\r\nContent-Length: 0\r\n\r\n",
            "HTTP/1.1 200 OK\r\nX-Note: a\rb\r\nContent-Length: 2\r\n\r\nok",
            "HTTP/1.1 100 Continue\r\n X: fold\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
            "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/file.bin\r\nContent-Length: 0\r\n\r\n",
            "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
        };
        for (const QByteArray &fault : faults) {
            others_.insert(QStringLiteral("http://127.0.0.1:%1").arg(server_.port()) + server_.addRawAnswer(fault),
                           std::nullopt);
            others_.insert(secure_.url(secure_.addRawAnswer(fault)), std::nullopt);
        }
        others_.insert(secureGood, body);
        others_.insert(secure_.url(secure_.addRawAnswer(
                           "HTTP/1.1 302 Found\r\nLocation: " + secureGood.toUtf8() + "\r\nContent-Length: 0\r\n\r\n")),
                       body);
        others_.insert(secure_.url(secure_.addRawAnswer("HTTP/1.1 302 Found\r\nLocation: " + base.toUtf8()
                                                        + HttpFixture::path(Serve::WithLength).toUtf8()
                                                        + "\r\nContent-Length: 0\r\n\r\n")),
                       std::nullopt);  // from https to http: refused
        others_.insert(untrusted_.url(untrusted_.addRawAnswer(good + body)), std::nullopt);
        others_.insert(QString(base).replace("http:", "https:") + HttpFixture::path(Serve::WithLength), std::nullopt);
        others_.insert(QString(secureGood).replace("https:", "http:"), std::nullopt);
        others_.insert(QString::fromLatin1("http://" + kUnknownHost + "/file.bin"), std::nullopt);
        others_.insert(QStringLiteral("https://files.example/file.bin"), std::nullopt);  // through the unknown proxy
        others_.insert(QStringLiteral("ftp://127.0.0.1/file.bin"), std::nullopt);
    }

    std::unique_ptr<InternetTransfer> makeComponent() override
    {
        auto curl = std::make_unique<CurlTransfer>();
        curl->setRequestTimeout(1500ms);  // stalls end soon
        curl->setTrustedCertificates(secure_.certificatePem());
        return curl;
    }
    QString randomUrl(SoakRandom &random) override
    {
        if (random.oneIn(15))
            return random.oneIn(2) ? QString() : nowhere_;
        if (random.oneIn(3)) {
            const QList<QString> keys = others_.keys();
            return keys[random(int(keys.size()))];
        }
        const QList<QString> keys = urls_.keys();
        return keys[random(int(keys.size()))];
    }
    std::optional<QByteArray> serverBytes(const QString &url) const override
    {
        if (const auto other = others_.constFind(url); other != others_.cend())
            return *other;
        const auto serve = urls_.constFind(url);
        if (serve == urls_.cend())
            return std::nullopt;
        switch (*serve) {
        case Serve::LengthZero:
        case Serve::EmptyChunked:
            return QByteArray();
        case Serve::NotFound:
        case Serve::ServerError:
        case Serve::RedirectLoop:
        case Serve::RedirectNowhere:
        case Serve::StallBeforeHead:
        case Serve::EndlessHeaderLines:
            return std::nullopt;  // no body that could be stored
        default:
            return server_.body();
        }
    }
    void transferEvent(SoakRandom &random) override { QTest::qWait(random(12)); }
    bool settle(const std::function<bool()> &cond) override { return QTest::qWaitFor(cond, 20000); }

private:
    HttpFixture server_;
    TlsFixture secure_;
    TlsFixture untrusted_;  // its certificate is not the trusted one
    QHash<QString, Serve> urls_;
    QHash<QString, std::optional<QByteArray>> others_;  // and what they send as a whole body
    QString nowhere_;
};
}

class SoakTest : public QObject {
    Q_OBJECT
private:
    // The whole report goes to the log; the failure names its first line.
    static void verifyRun(SoakSession &session, int steps)
    {
        const QString violation = session.run(steps);
        if (!violation.isEmpty())
            qWarning("%s", qPrintable(violation));
        QVERIFY2(violation.isEmpty(), qPrintable(violation.section(QLatin1Char('\n'), 0, 0)));
        qInfo("%s", qPrintable(session.summary()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        reachLoopbackDirectly();
    }

    void scriptedComponent()
    {
        const quint32 seed = soakSeed();
        const int steps = soakSteps();
        qInfo("scripted soak: TOBRIN_SOAK_SEED=%u TOBRIN_SOAK_STEPS=%d", seed, steps);
        ScriptedBackend backend;
        SoakSession session(backend, seed);
        verifyRun(session, steps);
    }

    void curlComponent()
    {
        const quint32 seed = soakSeed();
        const int steps = std::max(50, soakSteps() / 4);
        qInfo("libcurl soak: TOBRIN_SOAK_SEED=%u TOBRIN_SOAK_STEPS=%d (%d steps here)", seed, soakSteps(), steps);
        const ProxyVariable proxy("https_proxy", CurlBackend::unknownProxy());
        CurlBackend backend;
        SoakSession session(backend, seed);
        verifyRun(session, steps);
    }
};

int main(int argc, char *argv[])
{
    // A long run on request outlasts QtTest's five minutes per test function.
    if (qEnvironmentVariableIsSet("TOBRIN_SOAK_STEPS") && !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qint64(soakSteps()) * 100 + 300000));
    QApplication app(argc, argv);
    SoakTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soak.moc"
