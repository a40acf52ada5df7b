// The libcurl transfer component on its own, against the scripted server.
#include "platform/curl/body_buffer.h"
#include "platform/curl/curl_response_head.h"
#include "platform/curl/curl_transfer.h"
#include "base/failure.h"
#include "base/foreign_text.h"
#include "support/failure_of.h"
#include "support/http_fixture.h"
#include "support/patterns.h"
#include "support/proxy_environment.h"
#include "support/raw_reply_server.h"
#include "support/tls_fixture.h"
#include "support/transfer_run.h"
#include "platform/curl/transfer_errors.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using Serve = HttpFixture::Serve;
using namespace std::chrono_literals;

namespace {
constexpr int kWaitMs = 15000;         // bounds every wait for an outcome
constexpr int kSettleMs = 150;         // time for stray notifications to show up
// Serves in two ways: the download tests compare a run's states with the whole list, while
// queuedReportsKeepTheirOrderWithTheEndLast looks each state up with indexOf to learn its rank. So
// the list must hold each state once and in its order of arrival.
const QList<int> kPlainSequence{icHostResolvingHost, icHostResolved, icConnecting, icConnected,
                                icRequesting,        icRequestSent,  icReceivingResponse,
                                icResponseReceived,  icResponseCompleted};

// Complete means the body was read to its end. BodyBreaks means icResponseCompleted came and
// GetChunk failed later. Refused means icError came without icResponseCompleted, so no body was
// ever on offer. The switch in everyOutcomeIsTruthful holds the checks for each.
enum class Outcome { Complete, BodyBreaks, Refused };

using Run = TransferRun;

// Every run here waits for stray notifications after its end.
Run runToEnd(CurlTransfer &inet, const QString &url)
{
    TransferRunOptions options;
    options.settleMs = kSettleMs;
    return runTransfer(inet, url, options);
}

// Records the states of the component as they arrive.
struct StateLog {
    // The handler captures this, so a log must stay where it was made: a copied or moved one would
    // still be filled at the old address. States is declared before connection and so is built
    // first, which gives the handler a live list from its first call.
    explicit StateLog(InternetTransfer &inet)
        : connection(QObject::connect(&inet, &InternetTransfer::StateChanged, [this](int s) { states << s; }))
    {
    }
    // Where the log dies before the transfer, this keeps a late report from being appended to a
    // list that is gone. Where the transfer dies first, as in destructionEndsPromptly, the
    // connection has ended with it and disconnecting does nothing.
    ~StateLog() { QObject::disconnect(connection); }
    QList<int> states;
    QMetaObject::Connection connection;
};
}

// Qt Test carries column values through QMetaType, so the types used with addColumn and QFETCH are
// declared to it. The macro specialises a Qt template and therefore has to stand at global scope,
// outside the unnamed namespace that holds Outcome.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(HttpFixture::Serve)
Q_DECLARE_METATYPE(BodyBuffer::End)
Q_DECLARE_METATYPE(TlsFixture::Certificate)

class TestCurlTransfer : public QObject {
    Q_OBJECT

private:
    // One server is shared by the tests that don't start their own. Its record of requests and its
    // added raw answers pile up from test to test, so a check has to compare with a count taken
    // beforehand instead of expecting an empty record.
    std::unique_ptr<HttpFixture> server_;
    // Servers that play a proxy are started while the rows of reportsSayWhatHappened are being
    // built, but are asked only when those rows run. The rows keep no more than an address, so the
    // servers are owned here to outlive the data function.
    std::vector<std::unique_ptr<RawReplyServer>> rawServers_;

    QString refusedPortUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(HttpFixture::unusedPort());
    }

private Q_SLOTS:
    // Qt Test calls this before any test function and before any _data function, which is why the
    // data functions may already ask server_ for addresses and for its body.
    void initTestCase()
    {
        reachLoopbackDirectly();
        server_ = std::make_unique<HttpFixture>();
    }

    void goodDownloadReportsEveryStateAndTheExactBytes()
    {
        CurlTransfer inet;
        inet.setUserAgent("Tobrin/1.00");
        // The server may have answered other tests by now, so only the growth of its record
        // counts. One more request at the end of this test means that the component asked exactly
        // once, without a repeat.
        const qsizetype requestsBefore = qsizetype(server_->requests().size());
        const Run run = runToEnd(inet, server_->url(Serve::WithLength));
        QCOMPARE(run.states, kPlainSequence);
        QVERIFY(run.complete);
        QCOMPARE(run.body, server_->body());
        QCOMPARE(run.contentLength, QString::number(server_->body().size()));
        // After the end the body stays at its end.
        QVERIFY(inet.GetChunk(1024).isEmpty());

        const std::vector<HttpFixture::Request> requests = server_->requests();
        QCOMPARE(qsizetype(requests.size()), requestsBefore + 1);
        const HttpFixture::Request &request = requests.back();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, HttpFixture::path(Serve::WithLength).toLatin1());
        QCOMPARE(request.header("User-Agent"), QByteArray("Tobrin/1.00"));
        QVERIFY(!request.hasHeader("Accept-Encoding"));  // the file holds the server's bytes
    }

    void everyOutcomeIsTruthful_data()
    {
        // The rows differ in which columns matter. A Refused row is judged by url, timeoutMs,
        // outcome and cause alone; its sent, exactPrefix and contentLength values are not looked
        // at by the test.
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("cause");         // how the report or GetChunk's failure begins
        QTest::addColumn<QByteArray>("sent");       // the body bytes the server sent
        QTest::addColumn<bool>("exactPrefix");      // all sent bytes are handed out before the break
        QTest::addColumn<QVariant>("contentLength");  // GetHeader on 12; invalid: absent

        const HttpFixture &s = *server_;
        // Rows for answers of the shared server. The defaults describe a plain good answer: no
        // cause, no Content-Length to be seen, ten seconds of patience and all sent bytes
        // expected. What was sent is asked of the fixture, so a row can't contradict what the
        // server does.
        const auto row = [&s](const char *name, Serve serve, Outcome outcome, const QString &cause = {},
                              QVariant length = {}, int timeoutMs = 10000, bool exact = true) {
            QTest::newRow(name) << s.url(serve) << timeoutMs << outcome << cause << s.bytesSent(serve) << exact
                                << length;
        };
        const QString size = QString::number(s.body().size());
        row("content length", Serve::WithLength, Outcome::Complete, {}, size);
        row("chunked", Serve::Chunked, Outcome::Complete);
        row("ended by close", Serve::CloseDelimited, Outcome::Complete);
        row("content length 0", Serve::LengthZero, Outcome::Complete, {}, QStringLiteral("0"));
        row("empty chunked body", Serve::EmptyChunked, Outcome::Complete);
        row("redirect chain", Serve::RedirectChain, Outcome::Complete, {}, size);
        row("slow sender within the time-out", Serve::Slow, Outcome::Complete, {}, size, 500);
        // 3000000000 is above 2147483647, the largest signed 32-bit number; kept in 32 bits it
        // would turn into -1294967296. The row wants the length back as the server wrote it, and
        // the missing bytes reported at the end of the body.
        row("over 2 GiB announced, fewer sent", Serve::LengthOver2GiB, Outcome::BodyBreaks,
            QStringLiteral("Übertragung unvollständig: "), QStringLiteral("3000000000"));
        row("body breaks off early", Serve::Truncated, Outcome::BodyBreaks,
            QStringLiteral("Übertragung unvollständig: "), size);
        row("chunked stream cut off", Serve::ChunkedCut, Outcome::BodyBreaks,
            QStringLiteral("Übertragung unvollständig: "));
        row("broken chunk size", Serve::BrokenChunked, Outcome::BodyBreaks,
            QStringLiteral("Ungültige Antwort des Servers: "));
        // The last argument is false because a TCP reset can discard bytes that had arrived but
        // were not yet read. How many get through is a matter of timing, so the test asks only
        // that the bytes handed out are a beginning of those sent.
        row("connection reset mid-body", Serve::ResetMidBody, Outcome::BodyBreaks,
            QStringLiteral("Verbindung unterbrochen: "), size, 10000, false);
        row("stall after some bytes", Serve::StallAfterBytes, Outcome::BodyBreaks,
            QStringLiteral("Zeitüberschreitung: "), size, 500);
        row("stall before the response", Serve::StallBeforeHead, Outcome::Refused,
            QStringLiteral("Zeitüberschreitung: "), {}, 500);
        row("empty content length", Serve::LengthEmpty, Outcome::Refused,
            QStringLiteral("Ungültige Antwort des Servers: "));
        row("content length not a number", Serve::LengthNotANumber, Outcome::Refused,
            QStringLiteral("Ungültige Antwort des Servers: "));
        // Even an unsigned 64-bit number ends at about 1.8 × 10^19, which has twenty digits, and
        // this length has more. The answer must be refused at its head, with the length quoted in
        // full, rather than be cut down to some number that fits.
        row("length beyond 64 bits", Serve::LengthOverflow, Outcome::Refused,
            QStringLiteral("Ungültige Antwort des Servers: Die Längenangabe „99999999999999999999999“ ist keine "
                           "gültige Länge"));
        row("404", Serve::NotFound, Outcome::Refused, QStringLiteral("HTTP-Fehler 404 von 127.0.0.1: Nicht gefunden"));
        row("500", Serve::ServerError, Outcome::Refused, QStringLiteral("HTTP-Fehler 500 von 127.0.0.1: Interner Serverfehler"));
        row("redirect loop", Serve::RedirectLoop, Outcome::Refused, QStringLiteral("Zu viele Weiterleitungen: "));
        row("redirect without a target", Serve::RedirectNowhere, Outcome::Refused,
            QStringLiteral("HTTP-Fehler 302 von 127.0.0.1: Weiterleitung ohne Zieladresse"));
        row("endless header lines", Serve::EndlessHeaderLines, Outcome::Refused,
            QStringLiteral("Antwortkopf zu groß"));
        row("endless header line", Serve::EndlessHeaderLine, Outcome::Refused,
            QStringLiteral("Antwortkopf zu groß"));

        // Rows for addresses where no scripted answer is involved, so the caller gives the URL
        // itself. The empty body, the true and the invalid length only fill their columns, since
        // the test does not read them for a refused request.
        const auto refused = [](const char *name, const QString &url, const QString &cause) {
            QTest::newRow(name) << url << 10000 << Outcome::Refused << cause << QByteArray() << true << QVariant();
        };
        refused("empty URL", QString(), QStringLiteral("Ungültige Adresse: "));
        refused("malformed URL", QStringLiteral("http://exa mple.org/"), QStringLiteral("Ungültige Adresse: "));
        refused("unsupported scheme", QStringLiteral("ftp://127.0.0.1/file"),
                QStringLiteral("Protokoll nicht unterstützt: ftp"));
        QString https = s.url(Serve::WithLength);
        https.replace(0, 4, QStringLiteral("https"));
        refused("TLS with a plain HTTP server", https, QStringLiteral("Sichere Verbindung fehlgeschlagen: "));
        // The expected text stops right before the port number, because the port is picked when
        // the row is built. The test compares beginnings only; the full sentence with its port is
        // checked in reportsSayWhatHappened.
        refused("nothing listens on the port", refusedPortUrl(),
                QStringLiteral("Verbindung abgelehnt: 127.0.0.1 nimmt an Port "));
    }

    void everyOutcomeIsTruthful()
    {
        QFETCH(QString, url);
        QFETCH(int, timeoutMs);
        QFETCH(Outcome, outcome);
        QFETCH(QString, cause);
        QFETCH(QByteArray, sent);
        QFETCH(bool, exactPrefix);
        QFETCH(QVariant, contentLength);

        CurlTransfer inet;
        inet.setRequestTimeout(std::chrono::milliseconds(timeoutMs));
        // The run reads the body to its end or to its failure and then waits a little longer, so a
        // second end report or a stray state would show up in run.states and upset the checks
        // below.
        const Run run = runToEnd(inet, url);

        switch (outcome) {
        case Outcome::Complete:
            // On failure this prints what went wrong, preferring the message thrown by GetChunk
            // and falling back to the component's report if reading never failed.
            QVERIFY2(run.complete, qPrintable(run.chunkFailure.value_or(run.report)));
            QCOMPARE(run.body, sent);
            QCOMPARE(run.states.count(icResponseCompleted), 1);
            QCOMPARE(run.states.last(), int(icResponseCompleted));  // nothing on its own after 12
            break;
        case Outcome::BodyBreaks:
            QVERIFY(!run.complete);
            QVERIFY(run.chunkFailure);
            QVERIFY2(run.chunkFailure->startsWith(cause), qPrintable(*run.chunkFailure));
            // Checked by itself this allows a shorter body, which a reset connection needs.
            // Together with the equal sizes demanded under exactPrefix it means that body and sent
            // bytes are the same.
            QVERIFY(sent.startsWith(run.body));
            if (exactPrefix)
                QCOMPARE(run.body.size(), sent.size());  // what came before the break is handed out
            // The Cancel that follows is answered once, with the same report.
            QCOMPARE(run.states.mid(run.states.indexOf(icResponseCompleted) + 1), QList<int>{icError});
            // The reader learns of the break through GetChunk and the owner through the icError
            // report. Both must give the same text, or one failure would be told in two ways.
            QCOMPARE(run.report, *run.chunkFailure);
            break;
        case Outcome::Refused:
            QVERIFY(!run.states.contains(icResponseCompleted));
            QCOMPARE(run.states.count(icError), 1);
            QCOMPARE(run.states.last(), int(icError));
            QVERIFY2(run.report.startsWith(cause), qPrintable(run.report));
            // A refused request leaves nothing to read: asking for bytes has to throw. An empty
            // chunk would be wrong here, since it is what a body read to its end returns, and the
            // caller would take the refusal for an empty file.
            QVERIFY_THROWS_EXCEPTION(Failure, inet.GetChunk(1024));
            // Header fields are not offered after a refusal either, even where the server did send
            // a head, as it does in the rows with an unusable Content-Length.
            QVERIFY(!inet.GetHeader(QStringLiteral("Content-Length")));
            break;
        }
        // An absent field and a field with a value must stay apart. The row "content length 0"
        // expects the text "0", while "empty chunked body" expects no value at all, although both
        // bodies are empty. Refused rows were already checked in the switch.
        if (outcome != Outcome::Refused)
            QCOMPARE(run.contentLength, contentLength.isValid() ? std::optional(contentLength.toString())
                                                                 : std::nullopt);
        // A complete download ends on icResponseCompleted and gives no end report on its own,
        // while a break or a refusal gives one. Two would mean that one request was ended twice.
        QVERIFY(run.endReports() <= 1);
    }

    // A folded field is one field, its lines joined by a blank each, as HTTP
    // has a client read it.
    void foldedFieldIsReadAsOneLine()
    {
        // Here the folds begin with two blanks and with a tab, and the last line ends in a blank.
        // Each fold shrinks to one blank and the blank at the end goes, which gives "first second
        // third".
        const QString url = server_->url(server_->addRawAnswer(
            "HTTP/1.1 200 OK\r\nX-Note: first\r\n  second\r\n\tthird \r\nContent-Length: 3\r\n\r\nabc"));
        CurlTransfer inet;
        TransferRunOptions options;
        options.settleMs = kSettleMs;
        options.headers = {QStringLiteral("X-Note")};
        const Run run = runTransfer(inet, url, options);
        QVERIFY(run.complete);
        const auto note = run.headers.constFind(QStringLiteral("X-Note"));
        // The map holds an optional for the name that was asked. The first half checks that there
        // is an entry, the second that the field was present; only then may the next line
        // dereference twice.
        QVERIFY(note != run.headers.constEnd() && *note);
        QCOMPARE(**note, QStringLiteral("first second third"));
        QCOMPARE(run.body, QByteArray("abc"));
    }

    void requestsThatCannotBeMadeReportOnlyTheirError_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("cause");
        QTest::newRow("empty URL") << QString() << "GET" << "Ungültige Adresse: ";
        QTest::newRow("unsupported scheme") << "ftp://127.0.0.1/x" << "GET" << "Protokoll nicht unterstützt: ftp";
        // Without a scheme libcurl guesses one from the host name, and a host starting with "ftp."
        // makes it guess FTP. The refusal must therefore look at the scheme after the guess, not
        // just at what was typed.
        QTest::newRow("scheme guessed as ftp") << "ftp.example.org/x" << "GET" << "Protokoll nicht unterstützt: ftp";
        // The address is a good one, so the operation is the only thing that can be refused here.
        QTest::newRow("other operation") << server_->url(Serve::WithLength) << "POST"
                                         << "Vorgang nicht unterstützt: POST";
    }

    void requestsThatCannotBeMadeReportOnlyTheirError()
    {
        QFETCH(QString, url);
        QFETCH(QString, operation);
        QFETCH(QString, cause);
        CurlTransfer inet;
        StateLog log(inet);
        inet.Execute(url, operation);
        QVERIFY(log.states.isEmpty());  // never at once
        // The whole list is compared, so an icResolvingHost or icConnecting before the error would
        // fail the test: a request that can't be made must not look as if it had been started.
        QTRY_COMPARE_WITH_TIMEOUT(log.states, QList<int>{icError}, kWaitMs);
        QVERIFY2(inet.ResponseInfo().startsWith(cause), qPrintable(inet.ResponseInfo()));

        // The component is free again.
        const Run next = runToEnd(inet, server_->url(Serve::WithLength));
        QVERIFY(next.complete);
        QCOMPARE(next.body, server_->body());
    }

    // Reports name the cause and its specifics in German; what a server
    // says is shown printable and short; libcurl's English never shows.
    void reportsSayWhatHappened_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("proxyVariable");  // set for the request when not empty
        QTest::addColumn<QByteArray>("proxy");
        QTest::addColumn<QString>("report");    // %1 is the port asked

        // Adds a raw answer to the shared server and a row that asks for it. The port goes in by
        // replace on a copy of the text, which does nothing if the text has no %1, whereas arg
        // would print a warning for a missing marker.
        const auto reply = [this](const char *name, const QByteArray &bytes, const QString &report) {
            const QString url = QStringLiteral("http://127.0.0.1:%1").arg(server_->port())
                                + server_->addRawAnswer(bytes);
            QTest::newRow(name) << url << QByteArray() << QByteArray()
                                << QString(report).replace("%1", QString::number(server_->port()));
        };
        const auto address = [](const char *name, const QString &url, const QString &report) {
            QTest::newRow(name) << url << QByteArray() << QByteArray() << report;
        };
        // Rows that run with a proxy variable set. The report is taken as it is given, so callers
        // fill in ports themselves.
        const auto proxied = [](const char *name, const QString &url, const QByteArray &variable,
                                const QByteArray &proxy, const QString &report) {
            QTest::newRow(name) << url << variable << proxy << report;
        };

        // A status line that is no HTTP is quoted, printable.
        const QString notHttp = QStringLiteral("Ungültige Antwort des Servers: Die Antwort von 127.0.0.1 ist keine "
                                               "gültige Antwort eines Webservers („%1“)");
        // Two blanks before the code make this no valid status line. The quote shows a single one:
        // runs of blanks are drawn together when foreign text is made printable.
        reply("status code spaced out", "HTTP/1.1  404 Not Found\r\nContent-Length: 0\r\n\r\n",
              notHttp.arg("HTTP/1.1 404 Not Found"));
        reply("status code run into the phrase", "HTTP/1.1 404Gone\r\nContent-Length: 0\r\n\r\n",
              notHttp.arg("HTTP/1.1 404Gone"));
        // Both escape sequences vanish whole, with their "[31m" and "[0m", and not just their
        // first character. The carriage return and the bell each become a blank, so "Weg", "X" and
        // "!" end up apart: "Weg X !".
        reply("control characters in the phrase",
              "HTTP/1.1 404 \x1b[31mWeg\x1b[0m\rX\x07!\r\nContent-Length: 0\r\n\r\n",
              notHttp.arg("HTTP/1.1 404 Weg X !"));
        // The quote is cut to kMaxForeignLength characters with the ellipsis counted. "HTTP/1.1
        // 503 " has 13 characters, so kMaxForeignLength - 14 letters and one ellipsis fill the
        // rest. The control character behind the blank merges with it and takes up no room.
        reply("status line of 60 KB", "HTTP/1.1 503 \x01" + QByteArray(60000, 'A') + "\r\nContent-Length: 0\r\n\r\n",
              notHttp.arg(QStringLiteral("HTTP/1.1 503 ") + QString(kMaxForeignLength - 14, QLatin1Char('A')) +
                          QChar(0x2026)));
        // This status line is valid, so only the phrase is quoted: kMaxForeignLength - 1 letters
        // and the ellipsis. The marker may be %2 on its own because arg fills the lowest number
        // present, and %1 stays reserved for the port.
        reply("60 KB phrase", "HTTP/1.1 503 " + QByteArray(60000, 'A') + "\r\nContent-Length: 0\r\n\r\n",
              QStringLiteral("HTTP-Fehler 503 von 127.0.0.1: Dienst nicht verfügbar („%2…“)")
                  .arg(QString(kMaxForeignLength - 1, QLatin1Char('A'))));
        // The byte f6 on its own is not valid UTF-8 and has to be read as Latin-1. The next row
        // sends the same letter as the UTF-8 pair c3 b6, and both must give the same "ö".
        reply("Latin-1 phrase", "HTTP/1.1 410 Datei gel\xf6scht\r\nContent-Length: 0\r\n\r\n",
              QStringLiteral("HTTP-Fehler 410 von 127.0.0.1: Nicht mehr vorhanden („Datei gelöscht“)"));
        reply("UTF-8 phrase", "HTTP/1.1 410 Datei gel\xc3\xb6scht\r\nContent-Length: 0\r\n\r\n",
              QStringLiteral("HTTP-Fehler 410 von 127.0.0.1: Nicht mehr vorhanden („Datei gelöscht“)"));
        reply("length of 300 digits",
              "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray(300, '9') + "\r\n\r\nabc",
              QStringLiteral("Ungültige Antwort des Servers: Die Längenangabe „%2…“ ist keine gültige Länge")
                  .arg(QString(kMaxForeignLength - 1, QLatin1Char('9'))));
        // The control character decides before the status does: although a 206 is refused in its
        // own right, as the next row shows, this answer is reported for its header line. The quote
        // leaves out the escape sequence, "\x1b[5m10" becoming "10".
        reply("range with control characters",
              "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-1/\x1b[5m10\r\nContent-Length: 2\r\n\r\nab",
              QStringLiteral("Ungültige Antwort des Servers: Eine Kopfzeile von 127.0.0.1 enthält ein Steuerzeichen "
                             "(„Content-Range: bytes 0-1/10“)"));
        // "bytes 0-1/" has 10 characters, so kMaxForeignLength - 11 sevens and the ellipsis bring
        // the quoted range to exactly kMaxForeignLength.
        reply("long range",
              "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-1/" + QByteArray(300, '7') +
                  "\r\nContent-Length: 2\r\n\r\nab",
              QStringLiteral("Unvollständige Antwort: Der Server schickt nur einen Teil der Datei (HTTP-Status 206, "
                             "Bereich „bytes 0-1/%1…“)")
                  .arg(QString(kMaxForeignLength - 11, QLatin1Char('7'))));
        // No meaning is known for code 599, so the text falls back to what a code in the five
        // hundreds says in general, and the server's own phrase is added in brackets.
        reply("unknown code", "HTTP/1.1 599 Custom\r\nContent-Length: 0\r\n\r\n",
              QStringLiteral("HTTP-Fehler 599 von 127.0.0.1: Fehler auf dem Server („Custom“)"));
        // Reports are compared whole, so this row and the next also demand that no line is quoted
        // after the sentence, unlike in the rows built from notHttp.
        reply("code libcurl refuses", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n",
              QStringLiteral("Ungültige Antwort des Servers: Die Antwort von 127.0.0.1 ist keine gültige Antwort "
                             "eines Webservers"));
        reply("field line without a colon", "HTTP/1.1 200 OK\r\nContent-Length 3\r\n\r\nabc",
              QStringLiteral("Ungültige Antwort des Servers: Die Antwort von 127.0.0.1 ist keine gültige Antwort "
                             "eines Webservers"));
        reply("closed without a reply", QByteArray(),
              QStringLiteral("Keine Antwort vom Server: 127.0.0.1, Port %1 hat die Verbindung ohne Antwort "
                             "geschlossen"));
        // 5368709120 is 5 × 2^30, a length that needs more than 32 bits. The head is fine, so the
        // request completes and the failure comes out of GetChunk, with both numbers grouped by
        // thousands.
        reply("closed after 200 000 of 5 GiB",
              "HTTP/1.1 200 OK\r\nContent-Length: 5368709120\r\n\r\n" + QByteArray(200000, 'x'),
              QStringLiteral("Übertragung unvollständig: 127.0.0.1 hat die Verbindung nach 200 000 von "
                             "5 368 709 120 Bytes geschlossen"));
        QTest::newRow("redirect loop") << server_->url(Serve::RedirectLoop) << QByteArray() << QByteArray()
                                       << "Zu viele Weiterleitungen: Nach 10 Weiterleitungen abgebrochen";
        // Each quoted target starts with a slash and ends with the ellipsis, hence
        // kMaxForeignLength - 2 letters between them. Both markers are filled here at once, so
        // reply finds no %1 left to take for the port.
        reply("two long redirect targets",
              "HTTP/1.1 302 Found\r\nLocation: /" + QByteArray(300, 'a') + "\r\nLocation: /" + QByteArray(300, 'b') +
                  "\r\nContent-Length: 0\r\n\r\n",
              QStringLiteral("Ungültige Antwort des Servers: 127.0.0.1 leitet zugleich auf „/%1…“ und auf „/%2…“ weiter")
                  .arg(QString(kMaxForeignLength - 2, QLatin1Char('a')), QString(kMaxForeignLength - 2, QLatin1Char('b'))));

        // A chunked body that breaks its coding is the server's fault, told
        // with the bytes that were handed out before it.
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // Takes the number of body bytes that came through before the fault. The marker is filled
        // in each row, so reply's own replacement of %1 finds nothing to do.
        const QString badChunks = QStringLiteral(
            "Ungültige Antwort des Servers: Die in Blöcken gesendeten Daten von 127.0.0.1 sind nach %1 fehlerhaft");
        reply("chunk size that is no number", chunked + "2\r\nab\r\nzz\r\n", badChunks.arg("2 Bytes"));
        // The size says two, so "ab" is handed out. A line end has to follow, but "XY" does, and
        // the body fails after 2 bytes.
        reply("chunk longer than its size", chunked + "2\r\nabXY\r\n0\r\n\r\n", badChunks.arg("2 Bytes"));
        reply("negative chunk size", chunked + "-2\r\nab\r\n0\r\n\r\n", badChunks.arg("0 Bytes"));
        // Sixteen hexadecimal digits fill 64 bits and this size has more. No byte of the chunk may
        // be handed out, so the report says 0 bytes although "ab" was sent.
        reply("chunk size beyond 64 bits", chunked + "fffffffffffffffffff\r\nab", badChunks.arg("0 Bytes"));
        // All three bytes and the final chunk of size 0 have arrived by the time the trailer turns
        // out to be no field. The body still fails, so a reader that has had every byte must not
        // take the download for complete.
        reply("trailer that is no field", chunked + "3\r\nabc\r\n0\r\nbad trailer\r\n\r\n", badChunks.arg("3 Bytes"));
        // A target of a scheme that libcurl does not know at all leaves its
        // own address at the redirect: the scheme named is the target's.
        const QString otherScheme = QStringLiteral("Protokoll nicht unterstützt: Der Server leitet auf eine „%2“-Adresse "
                                                   "weiter; geladen werden nur HTTP- und HTTPS-Adressen");
        reply("redirect to a scheme no library knows",
              "HTTP/1.1 302 Found\r\nLocation: foo+bar://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n",
              QString(otherScheme).replace("%2", "foo+bar"));
        reply("redirect to a mail address", "HTTP/1.1 301 Moved\r\nLocation: mailto:a@example.org\r\nContent-Length: 0\r\n\r\n",
              QString(otherScheme).replace("%2", "mailto"));
        // Unlike the schemes in the two rows above, file is one that libcurl itself can load. The
        // report must read the same all the same: a server may not send the download to a file on
        // this computer.
        reply("redirect to a local file",
              "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
              QStringLiteral("Protokoll nicht unterstützt: Der Server leitet auf eine „file“-Adresse weiter; "
                             "geladen werden nur HTTP- und HTTPS-Adressen"));

        // A proxy's answers name the proxy, and say what its code means.
        const auto proxyAnswers = [this](const QByteArray &answer) {
            // The proxy server is made first and its port read from it afterwards, so the address
            // returned belongs to a server that exists. Ownership goes to rawServers_, and only
            // the address leaves the lambda.
            const RawReplyServer &proxy = *rawServers_.emplace_back(std::make_unique<RawReplyServer>(answer));
            return "http://127.0.0.1:" + QByteArray::number(proxy.port());
        };
        const auto proxyAnswering = [&proxyAnswers](const char *name, const QString &url, const QByteArray &variable,
                                                    const QByteArray &answer, const QString &report) {
            const QByteArray proxy = proxyAnswers(answer);
            QTest::newRow(name) << url << variable << proxy
                                << QString(report).replace("%P", QString::fromLatin1(proxy.mid(proxy.lastIndexOf(':') + 1)));
        };
        // The host name is handed to the HTTP proxy and not looked up on this side, so it needn't
        // exist. As the address names no port, the reports must supply 443, the default for https.
        const QString secureUrl = QStringLiteral("https://files.example/setup.exe");
        const QString httpsProxy = QStringLiteral("Der in https_proxy eingestellte Proxy 127.0.0.1, Port %P ");
        // For an https address libcurl first asks the proxy for a tunnel with CONNECT. The codes
        // in this row and the next ones answer that request, so they speak about the proxy and
        // can't come from files.example.
        proxyAnswering("proxy asks for a password", secureUrl, "https_proxy",
                       "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                       "Content-Length: 0\r\n\r\n",
                       "Proxy verlangt Anmeldung: " + httpsProxy +
                           "will für die Verbindung zu files.example, Port 443 Benutzername und Passwort (HTTP 407)");
        proxyAnswering("proxy got no valid answer", secureUrl, "https_proxy",
                       "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n",
                       "Proxy-Fehler: " + httpsProxy + "bekam von files.example, Port 443 keine gültige Antwort (HTTP 502)");
        proxyAnswering("proxy refuses the server", secureUrl, "https_proxy",
                       "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
                       "Proxy-Fehler: " + httpsProxy + "verweigert die Verbindung zu files.example, Port 443 (HTTP 403)");
        // A 100 announces that a final answer follows, and here a 200 does. Still the request must
        // fail and the report must name the interim answer, not claim that the proxy gave none.
        proxyAnswering("proxy answers CONNECT with an interim answer", secureUrl, "https_proxy",
                       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n",
                       "Proxy-Fehler: " + httpsProxy +
                           "gab auf die Anfrage nach files.example, Port 443 nur eine Zwischenantwort (HTTP 100), die "
                           "durch einen Proxy nicht unterstützt wird");
        // There is no tunnel for plain http: the proxy gets the request itself, and its 407
        // arrives as the response to the download. That is why the text begins as an HTTP error
        // and not like the tunnel's row above.
        proxyAnswering("proxy of plain http asks for a password", QStringLiteral("http://files.example/x.bin"),
                       "http_proxy",
                       "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                       "Content-Length: 0\r\n\r\n",
                       QStringLiteral("HTTP-Fehler 407: Der in http_proxy eingestellte Proxy 127.0.0.1, Port %P verlangt "
                                      "eine Anmeldung"));
        // A proxy that ends the connection before it answers is named, not
        // the server it was asked for.
        const QString noAnswer = QStringLiteral("Keine Antwort vom Proxy: Der in %1 eingestellte Proxy 127.0.0.1, Port %P "
                                                "hat die Verbindung geschlossen, ohne die Anfrage nach %2 gültig zu beantworten");
        proxyAnswering("proxy closes the tunnel at once", secureUrl, "https_proxy", QByteArray(),
                       noAnswer.arg("https_proxy", "files.example, Port 443"));
        // The proxy does send bytes, but a line that is no HTTP counts as no valid answer, so the
        // text is the same as for a proxy that closes without a word.
        proxyAnswering("proxy answers CONNECT with no HTTP", secureUrl, "https_proxy", "SSH-2.0-x\r\n",
                       noAnswer.arg("https_proxy", "files.example, Port 443"));
        proxyAnswering("proxy of plain http closes at once", QStringLiteral("http://files.example/x.bin"), "http_proxy",
                       QByteArray(), noAnswer.arg("http_proxy", "files.example, Port 80"));
        // Through a proxy of plain http the server's own answers come: they
        // name the server.
        proxyAnswering("server behind a proxy has no such file", QStringLiteral("http://files.example/x.bin"),
                       "http_proxy", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
                       QStringLiteral("HTTP-Fehler 404 von files.example: Nicht gefunden"));
        // Except the proxy's own word that the server failed it.
        proxyAnswering("proxy of plain http got no valid answer", QStringLiteral("http://files.example/x.bin"),
                       "http_proxy", "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n",
                       QStringLiteral("Proxy-Fehler: Der in http_proxy eingestellte Proxy 127.0.0.1, Port %P bekam "
                                      "von files.example, Port 80 keine gültige Antwort (HTTP 502)"));
        proxyAnswering("proxy of plain http got no answer in time", QStringLiteral("http://files.example/x.bin"),
                       "http_proxy", "HTTP/1.1 504 Gateway Timeout\r\nContent-Length: 0\r\n\r\n",
                       QStringLiteral("Proxy-Fehler: Der in http_proxy eingestellte Proxy 127.0.0.1, Port %P bekam "
                                      "von files.example, Port 80 nicht rechtzeitig eine Antwort (HTTP 504)"));

        // The rows below share this port, on which nothing listens. Each one fails by a refused
        // connection or before it, and it's the wording of the report that shows who was tried.
        const quint16 unused = HttpFixture::unusedPort();
        address("nothing listens", QStringLiteral("http://127.0.0.1:%1/").arg(unused),
                QStringLiteral("Verbindung abgelehnt: 127.0.0.1 nimmt an Port %1 keine Verbindungen an").arg(unused));

        // A proxy that fails is named, with the setting that names it; a
        // server that the proxy does not serve is named itself.
        const QByteArray downProxy = "http://127.0.0.1:" + QByteArray::number(unused);
        // Filled by two calls of arg: the first puts the variable's name in for %1, the second the
        // port for %2, which by then is the lowest marker left.
        const QString proxyDown = QStringLiteral(
            "Proxy nicht erreichbar: Der in %1 eingestellte Proxy 127.0.0.1 nimmt an Port %2 keine Verbindungen an");
        proxied("proxy that is down", QStringLiteral("https://files.example/setup.exe"), "https_proxy", downProxy,
                proxyDown.arg("https_proxy").arg(unused));
        // Server and proxy have the same port number here, so the port alone can't tell which of
        // them refused. The report must name the proxy nonetheless.
        proxied("proxy that is down on the server's port", QStringLiteral("http://files.example:%1/x").arg(unused),
                "http_proxy", downProxy, proxyDown.arg("http_proxy").arg(unused));
        proxied("proxy for every scheme that is down", QStringLiteral("http://files.example/x"), "all_proxy",
                "127.0.0.1:" + QByteArray::number(unused), proxyDown.arg("all_proxy").arg(unused));
        // A proxy is set, but an address on the loopback is reached without it. Both ports are
        // dead, so a request that wrongly went to the proxy would fail as well; only the text
        // tells the two apart.
        proxied("server that the proxy does not serve", QStringLiteral("http://127.0.0.1:%1/").arg(unused), "all_proxy",
                "http://127.0.0.1:" + QByteArray::number(HttpFixture::unusedPort()),
                QStringLiteral("Verbindung abgelehnt: 127.0.0.1 nimmt an Port %1 keine Verbindungen an").arg(unused));
        // A setting that names no proxy libcurl can use is named as set,
        // not the server; where the proxy is not used it is no matter.
        const QString unusable = QStringLiteral("Proxy-Einstellung ungültig: „%1“ in %2 ");
        proxied("proxy of a kind there is none of", QStringLiteral("http://files.example/x"), "http_proxy",
                "foo://127.0.0.1:3128",
                unusable.arg("foo://127.0.0.1:3128", "http_proxy") +
                    "nennt einen Proxy der Art „foo“; unterstützt werden HTTP-, HTTPS- und SOCKS-Proxys");
        // 99999 lies above 65535, the highest port there is, so the setting can't be an address.
        // The report quotes it and names the variable, because the person has to change that and
        // not the download's URL.
        proxied("proxy setting that is no address", QStringLiteral("https://files.example/setup.exe"), "https_proxy",
                "http://127.0.0.1:99999", unusable.arg("http://127.0.0.1:99999", "https_proxy") + "ist keine gültige Proxy-Adresse");
        proxied("server that a proxy of no kind does not serve", QStringLiteral("http://127.0.0.1:%1/").arg(unused),
                "http_proxy", "foo://127.0.0.1:3128",
                QStringLiteral("Verbindung abgelehnt: 127.0.0.1 nimmt an Port %1 keine Verbindungen an").arg(unused));
        // A label longer than 63 characters: no name server is asked.
        const QByteArray unknownProxy = "unbekannter-proxy-" + QByteArray(50, 'x') + ".example";
        // "unbekannter-proxy-" has 18 characters and 50 more follow, which makes a label of 68
        // where DNS allows 63. The lookup thus fails on this computer and the row does not depend
        // on a network.
        proxied("proxy of an unknown name", QStringLiteral("https://files.example/setup.exe"), "https_proxy",
                "http://" + unknownProxy + ":3128",
                QStringLiteral("Proxy-Rechnername nicht gefunden: Der in https_proxy eingestellte Proxy-Rechner „%1“ "
                               "ist unbekannt")
                    .arg(QString::fromLatin1(unknownProxy)));
        address("typed leading blank", QStringLiteral(" http://127.0.0.1/x.bin"),
                QStringLiteral("Ungültige Adresse: Am Anfang der Adresse steht ein Leerzeichen"));
        address("line break of a multi-line drop", QStringLiteral("http://a/x.bin\nhttp://b/y.bin"),
                QStringLiteral("Ungültige Adresse: An Stelle 15 der Adresse steht ein Zeilenumbruch"));
        address("blank inside", QStringLiteral("http://exa mple.org/"),
                QStringLiteral("Ungültige Adresse: An Stelle 11 der Adresse steht ein Leerzeichen"));
        address("no-break space", QStringLiteral("http://host/a\u00a0b"),
                QStringLiteral("Ungültige Adresse: An Stelle 14 der Adresse steht ein Leerzeichen"));
        address("tab", QStringLiteral("http://host/a\tb"),
                QStringLiteral("Ungültige Adresse: An Stelle 14 der Adresse steht ein Tabulator"));
        // The null is appended as a QChar and counts as part of the string. The check has to go by
        // the string's length; one that stopped at the null would accept the address in front of
        // it.
        address("null character", QStringLiteral("http://host/a") + QChar(0),
                QStringLiteral("Ungültige Adresse: An Stelle 14 der Adresse steht ein Steuerzeichen"));
        address("port out of range", QStringLiteral("http://127.0.0.1:99999/"),
                QStringLiteral("Ungültige Adresse: Die Portnummer ist keine Zahl von 0 bis 65535"));
        address("broken IPv6 address", QStringLiteral("http://[::1/"),
                QStringLiteral("Ungültige Adresse: Die IPv6-Adresse ist ungültig"));
        address("local file", QStringLiteral("file:///etc/passwd"),
                QStringLiteral("Protokoll nicht unterstützt: file (geladen werden nur HTTP- und HTTPS-Adressen)"));
    }

    void reportsSayWhatHappened()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, proxyVariable);
        QFETCH(QByteArray, proxy);
        QFETCH(QString, report);
        // Has to be in place before the request starts. Being declared before the component it is
        // also destroyed after it, so the variable doesn't change back while the transfer is still
        // alive.
        const ProxyVariable setting(proxyVariable, proxy);
        CurlTransfer inet;
        inet.setRequestTimeout(10s);
        const Run run = runToEnd(inet, url);
        // A failure in the body is read from GetChunk, anything earlier from the report. The
        // comparison is for the whole text, so a word added at the end of a report fails here.
        QCOMPARE(run.chunkFailure.value_or(run.report), report);
        QCOMPARE(run.endReports(), 1);
    }

    // A status line is taken only with the code that libcurl acts on. This
    // libcurl reads every line that passes the version check with the line's
    // own code; those it reads otherwise ("http/1.1 404" as a 200) fail the
    // version check too, so no server's answer is refused by this check
    // alone. It is tried here with libcurl's code given, for a libcurl that
    // reads a line otherwise.
    void statusLineMustHoldTheCodeLibcurlRead_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("libcurlCode");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the same code") << QByteArray("HTTP/1.1 404 Not Found\r\n") << 404 << true;
        // HTTP/2 has no reason phrase, and the line ends in a blank after the code. It must be
        // taken in that form.
        QTest::newRow("HTTP/2, the same code") << QByteArray("HTTP/2 200 \r\n") << 200 << true;
        QTest::newRow("another code") << QByteArray("HTTP/1.1 404 Not Found\r\n") << 200 << false;
        QTest::newRow("HTTP/2, another code") << QByteArray("HTTP/2 200 \r\n") << 404 << false;
        QTest::newRow("no code read") << QByteArray("HTTP/1.0 200 OK\r\n") << 0 << false;
    }

    void statusLineMustHoldTheCodeLibcurlRead()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, libcurlCode);
        QFETCH(bool, taken);
        // A fresh head is used for each line. Only taken or not taken is checked: the rows don't
        // say which fault begin gives for a line it refuses.
        ResponseHead head;
        QCOMPARE(head.begin(line, libcurlCode) == ResponseHead::Fault::None, taken);
    }

    // Each fault of a server's certificate is named.
    void certificatesAreRefusedForWhatIsWrong_data()
    {
        QTest::addColumn<TlsFixture::Certificate>("certificate");
        QTest::addColumn<bool>("trusted");  // its signer is among the trusted ones
        QTest::addColumn<QString>("report");
        const QString refused = QStringLiteral("Zertifikatsfehler: Das Zertifikat von 127.0.0.1 ");
        // The signer is trusted in this row and the next, so the fault named is the only one the
        // certificate has. The third row turns this round: the certificate is valid and just its
        // signer is missing.
        QTest::newRow("expired") << TlsFixture::Certificate::Expired << true << refused + "ist abgelaufen";
        QTest::newRow("for another name") << TlsFixture::Certificate::OtherName << true
                                          << refused + "ist für einen anderen Rechner ausgestellt";
        QTest::newRow("unknown issuer") << TlsFixture::Certificate::Valid << false
                                        << refused + "stammt von einem unbekannten Aussteller";
    }

    void certificatesAreRefusedForWhatIsWrong()
    {
        QFETCH(TlsFixture::Certificate, certificate);
        QFETCH(bool, trusted);
        QFETCH(QString, report);
        TlsFixture server(certificate);
        // The answer is a good one on purpose: if the certificate were let through, the download
        // would complete and the last check would see icResponseCompleted.
        const QString path =
            server.addRawAnswer("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
        CurlTransfer inet;
        if (trusted)
            inet.setTrustedCertificates(server.certificatePem());
        const Run run = runToEnd(inet, server.url(path));
        QCOMPARE(run.report, report);
        QVERIFY(!run.states.contains(icResponseCompleted));
    }

    // Over HTTP/2 libcurl reads a head whole before it hands any of it over,
    // and gives up on one it cannot hold (over 128 KiB, or a field over 64
    // KiB) as if the connection broke: the report says what the server sent.
    void http2HeadsTooLargeForTheLibrarySaySo_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("report");  // empty: the download is complete
        // Builds count fields with distinct names X-F0, X-F1 and so on, each with a value of size
        // letters. The two numbers let a row go over one limit while staying under the other.
        const auto fields = [](int count, qsizetype size) {
            QByteArray lines;
            for (int i = 0; i < count; ++i)
                lines += "X-F" + QByteArray::number(i) + ": " + QByteArray(size, 'a') + "\r\n";
            return lines;
        };
        const QString tooLarge = QStringLiteral("Antwortkopf zu groß: 127.0.0.1 sendet über HTTP/2 einen Antwortkopf, "
                                                "der zu groß ist, um ihn zu lesen");
        QTest::newRow("head of a few fields") << fields(20, 100) << QString();
        // 200 fields of about 1000 bytes make some 200 KB, more than the 131072 bytes of 128 KiB,
        // while no field comes near 64 KiB.
        QTest::newRow("head of 200 KB") << fields(200, 1000) << tooLarge;
        // One field of 70000 bytes is over 65536, but the whole head stays below 131072, so this
        // row meets the limit for a single field alone.
        QTest::newRow("field of 70 KB") << fields(1, 70000) << tooLarge;
    }

    void http2HeadsTooLargeForTheLibrarySaySo()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, report);
        TlsFixture server;
        server.answerHttp2("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n" + fields + "\r\nabc");
        CurlTransfer inet;
        inet.setTrustedCertificates(server.certificatePem());
        const Run run = runToEnd(inet, server.url(QStringLiteral("/file.bin")));
        // The row for a complete download expects an empty report, so this line also checks that a
        // good HTTP/2 answer leaves no message behind.
        QCOMPARE(run.report, report);
        QCOMPARE(run.complete, report.isEmpty());
        if (run.complete)
            QCOMPARE(run.body, QByteArray("abc"));
    }

    // With no file descriptor left, no socket can be made: the report says
    // so rather than blaming the server.
    void noFreeFileDescriptorIsNamedAsTheCause()
    {
        // Made while descriptors are still free, so the shortage meets only the request and not
        // the making of the component.
        CurlTransfer inet;
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        std::vector<int> taken;
        {
            // Runs at the end of this block, and also when a failed check leaves the function
            // early; otherwise the tests after this one would find no descriptors. The scope ends
            // before the second request, which needs them back.
            const auto restore = qScopeGuard([&] {
                for (const int fd : taken)
                    ::close(fd);
                ::setrlimit(RLIMIT_NOFILE, &saved);
            });
            // A low limit keeps the number of descriptors to take small.
            const rlimit low{std::min<rlim_t>(saved.rlim_cur, 1024), saved.rlim_max};
            // Only the soft limit is lowered. The hard limit keeps its value, because without
            // privileges the soft one could not be raised again beyond it when the guard restores
            // it.
            QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
            for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;)
                taken.push_back(fd);
            // Read directly after the failing dup, before another call can change errno. EMFILE
            // shows that the process has reached its limit, and not that the copying failed for
            // some other reason.
            QCOMPARE(errno, EMFILE);
            const Run run = runToEnd(inet, server_->url(Serve::WithLength));
            QCOMPARE(run.report, QStringLiteral("Keine Verbindung möglich: Zu 127.0.0.1, Port %1 kann gerade keine "
                                                "weitere aufgebaut werden (Das Programm hat zu viele Dateien geöffnet)")
                                     .arg(server_->port()));
        }
        // With descriptors free again the next request goes through.
        const Run next = runToEnd(inet, server_->url(Serve::WithLength));
        QVERIFY(next.complete);
    }

    void stallReportsHowLongNothingCame_data()
    {
        // Both rows run with a time-out of 500 milliseconds, which the reports repeat. Before the
        // response there is nothing to count; within the body the text adds how many bytes had
        // come.
        QTest::addColumn<Serve>("serve");
        QTest::addColumn<QString>("report");
        QTest::newRow("before the response") << Serve::StallBeforeHead
                                             << "Zeitüberschreitung: Von 127.0.0.1 kamen 500 Millisekunden lang "
                                                "keine Daten";
        QTest::newRow("within the body") << Serve::StallAfterBytes
                                         << "Zeitüberschreitung: Von 127.0.0.1 kamen nach 10 000 Bytes "
                                            "500 Millisekunden lang keine Daten mehr";
    }

    void stallReportsHowLongNothingCame()
    {
        QFETCH(Serve, serve);
        QFETCH(QString, report);
        CurlTransfer inet;
        inet.setRequestTimeout(500ms);
        const Run run = runToEnd(inet, server_->url(serve));
        QCOMPARE(run.chunkFailure.value_or(run.report), report);
    }

    void headersAreThoseOfTheFinalResponse_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");  // invalid: absent
        const QString length = QString::number(server_->body().size());
        const QString direct = server_->url(Serve::WithLength);
        QTest::newRow("exact case") << direct << "Content-Length" << QVariant(length);
        QTest::newRow("lower case") << direct << "content-length" << QVariant(length);
        QTest::newRow("mixed case") << direct << "CONTENT-length" << QVariant(length);
        QTest::newRow("absent") << direct << "X-Missing" << QVariant();
        // The redirects on the way carry a Location field, the final answer doesn't. Finding one
        // would mean that fields of an earlier answer were kept.
        QTest::newRow("not a redirect's") << server_->url(Serve::RedirectChain) << "Location" << QVariant();
        QTest::newRow("chunked has no length") << server_->url(Serve::Chunked) << "Content-Length" << QVariant();
        QTest::newRow("transfer coding") << server_->url(Serve::Chunked) << "transfer-encoding"
                                         << QVariant(QStringLiteral("chunked"));
    }

    void headersAreThoseOfTheFinalResponse()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        CurlTransfer inet;
        // The component is new here, so there is no answer yet; the call must return no value and
        // not throw.
        QVERIFY(!inet.GetHeader(name));  // nothing before a response
        std::optional<QString> seen;
        bool completed = false;
        // The field is read inside the handler, at the moment the download logic would ask for it.
        // Before icResponseCompleted the answer might still be one of a redirect chain.
        connect(&inet, &InternetTransfer::StateChanged, this, [&](int state) {
            if (state == icResponseCompleted) {
                seen = inet.GetHeader(name);
                completed = true;
            }
        });
        inet.Execute(url, QStringLiteral("GET"));
        QTRY_VERIFY_WITH_TIMEOUT(completed, kWaitMs);
        QCOMPARE(seen, value.isValid() ? std::optional(value.toString()) : std::nullopt);
        // The body has not been read, so the request is still open. Cancelling ends it before the
        // component goes out of scope.
        inet.Cancel();
    }

    void cancelBeforeTheResponseIsAnsweredOnce_data()
    {
        QTest::addColumn<int>("cancelAt");  // the state after which Cancel is called; 0: at once
        QTest::newRow("right after Execute") << 0;
        QTest::newRow("connecting") << int(icConnecting);
        QTest::newRow("request sent, no answer") << int(icRequestSent);
    }

    void cancelBeforeTheResponseIsAnsweredOnce()
    {
        QFETCH(int, cancelAt);
        CurlTransfer inet;
        QList<int> states;
        QElapsedTimer sinceCancel;
        qsizetype countAtCancel = -1;
        // Called from inside the StateChanged handler or straight after Execute. It notes how many
        // states had come, so that what follows the Cancel can be cut out later. A failed QCOMPARE
        // leaves just this lambda, but the test counts as failed.
        const auto cancel = [&] {
            countAtCancel = states.size();
            sinceCancel.start();
            inet.Cancel();
            QCOMPARE(states.size(), countAtCancel);  // never from inside Cancel
            inet.Cancel();                          // a second one does nothing
        };
        connect(&inet, &InternetTransfer::StateChanged, this, [&](int state) {
            states << state;
            if (state == cancelAt)
                cancel();
        });
        // This server sends no answer at all, so no response can overtake the Cancel and each row
        // really stops the request at its own stage.
        inet.Execute(server_->url(Serve::StallBeforeHead), QStringLiteral("GET"));
        if (cancelAt == 0)
            cancel();
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(icDisconnected), kWaitMs);
        // The end must come promptly, not when some time-out of the stalled request runs out. The
        // clock was started just before the first Cancel.
        QVERIFY(sinceCancel.elapsed() < 1000);
        QTest::qWait(kSettleMs);
        // After the Cancel there is the one end report and nothing else: progress already on its
        // way is dropped, and the second Cancel adds no second end.
        QCOMPARE(states.mid(countAtCancel), QList<int>{icDisconnected});
        // A cancelled request has no cause to report, as the end was wanted. Reading from it fails
        // all the same.
        QVERIFY(inet.ResponseInfo().isEmpty());
        QVERIFY_THROWS_EXCEPTION(Failure, inet.GetChunk(1024));
    }

    // The download logic's receive loop runs inside the 12 handler and an
    // untick cancels from within it: GetChunk fails first, and the end report
    // comes only once the handler has returned.
    void cancelWhileReadingIsAnsweredAfterTheHandler_data()
    {
        QTest::addColumn<bool>("whileWaiting");  // GetChunk is waiting for a stalled body
        QTest::newRow("between chunks") << false;
        QTest::newRow("while GetChunk waits") << true;
    }

    void cancelWhileReadingIsAnsweredAfterTheHandler()
    {
        QFETCH(bool, whileWaiting);
        CurlTransfer inet;
        QList<int> states;
        bool handlerRunning = false;
        QByteArray body;
        QString failure;
        QList<int> statesWhileHandling;
        const auto cancelTwice = [&] {
            inet.Cancel();
            inet.Cancel();
        };
        connect(&inet, &InternetTransfer::StateChanged, this, [&](int state) {
            states << state;
            if (state != icResponseCompleted)
                return;
            handlerRunning = true;
            const qsizetype before = states.size();
            // GetChunk is called on this very thread and waits here for the stalled body. The
            // timer can only fire if that wait keeps events running, and then Cancel is called
            // from within the waiting GetChunk.
            if (whileWaiting)
                QTimer::singleShot(300, this, cancelTwice);  // after the stall's bytes are read
            // Between chunks, two reads are followed by the Cancel, and the third read must throw.
            // While waiting, the loop has no end of its own and is left only by the exception, so
            // the two lines after it are not reached.
            failure = failureOf([&] {
                for (int i = 0; i < 2 || whileWaiting; ++i)
                    body += inet.GetChunk(1024).view();
                cancelTwice();
                body += inet.GetChunk(1024).view();
            });
            // The body has failed by now, but the handler has not returned. This wait would
            // deliver an end report that was merely queued, so the empty list taken on the next
            // line proves it is held back for the handler.
            QTest::qWait(300);  // events go on; the answer must still wait
            statesWhileHandling = states.mid(before);
            handlerRunning = false;
        });
        inet.Execute(server_->url(Serve::StallAfterBytes), QStringLiteral("GET"));
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(icDisconnected), kWaitMs);
        QVERIFY(!handlerRunning);
        QVERIFY(statesWhileHandling.isEmpty());
        QVERIFY(!failure.isEmpty());
        // Two chunks of 1024 bytes make 2048 in one case; in the other the reader gets all that
        // the server sent before it fell silent. Bytes handed out before the Cancel are neither
        // lost nor repeated.
        QCOMPARE(body, server_->body().left(whileWaiting ? HttpFixture::kStallPrefix : 2048));
        QTest::qWait(kSettleMs);
        QCOMPARE(states.count(icDisconnected), 1);
        QCOMPARE(states.last(), int(icDisconnected));
        QVERIFY(!states.contains(icError));
    }

    // The owner's thread makes and drops connections to the component while
    // transfer threads report: what a dropped connection held is let go of
    // on the owner's thread, never on a transfer thread behind its back.
    void droppedConnectionsAreLetGoOfOnTheOwnersThread()
    {
        // A token that counts on which thread it dies. The counter is atomic and lives outside,
        // because a destructor that runs on a transfer thread would add to it from there.
        struct Held {
            std::atomic<int> &elsewhere;
            ~Held()
            {
                if (QThread::currentThread() != QCoreApplication::instance()->thread())
                    ++elsewhere;
            }
        };
        std::atomic<int> elsewhere{0};
        CurlTransfer inet;
        QTimer churn;
        connect(&churn, &QTimer::timeout, this, [&] {
            for (int i = 0; i < 100; ++i) {
                // After the disconnect only the slot held by the connection still has a share in
                // the token, besides this local one, which ends with the loop's turn. Where the
                // slot is freed thus shows where the token dies.
                const auto held = std::make_shared<Held>(elsewhere);
                disconnect(connect(&inet, &InternetTransfer::StateChanged, this, [held](int) {}));
            }
        });
        // Empty bodies one after another, each started from the event loop
        // once the last has been read, so that the owner's thread churns
        // whenever it waits for a report.
        int left = 300;
        // The exit code tells how it ended: 0 after all 300 requests, 1 if one of them failed or
        // was disconnected, 2 if the time was up.
        QEventLoop requests;
        const auto next = [&] { inet.Execute(server_->url(Serve::LengthZero), QStringLiteral("GET")); };
        connect(&inet, &InternetTransfer::StateChanged, this, [&](int state) {
            if (state == icError || state == icDisconnected) {
                requests.exit(1);
                return;
            }
            if (state != icResponseCompleted)
                return;
            // Reading the empty chunk finishes the request, so that the next may start. Should
            // this check fail, it leaves the lambda without starting another, and the timer below
            // ends the loop with 2.
            QVERIFY(inet.GetChunk(1024).isEmpty());
            if (--left == 0)
                requests.quit();
            else
                QMetaObject::invokeMethod(this, next, Qt::QueuedConnection);
        });
        // The loop is given as the context object, so the timer's call falls away if the loop is
        // destroyed first.
        QTimer::singleShot(kWaitMs, &requests, [&] { requests.exit(2); });
        churn.start(0);
        next();
        QCOMPARE(requests.exec(), 0);
        churn.stop();
        QCOMPARE(elsewhere.load(), 0);
    }

    void cancelAfterTheHandlerIsAnsweredAtOnce_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("readAll");
        // Two ways for the 12 handler to be over with the request not yet ended: the body still
        // stalled and unread, or read down to the empty chunk. Cancel must give one end report in
        // both.
        QTest::newRow("body not read") << server_->url(Serve::StallAfterBytes) << false;
        QTest::newRow("empty chunk handed out") << server_->url(Serve::WithLength) << true;
    }

    void cancelAfterTheHandlerIsAnsweredAtOnce()
    {
        QFETCH(QString, url);
        QFETCH(bool, readAll);
        CurlTransfer inet;
        StateLog log(inet);
        if (readAll) {
            QVERIFY(runToEnd(inet, url).complete);
        } else {
            inet.Execute(url, QStringLiteral("GET"));
            QTRY_VERIFY_WITH_TIMEOUT(log.states.contains(icResponseCompleted), kWaitMs);
        }
        const qsizetype before = log.states.size();
        inet.Cancel();
        QCOMPARE(log.states.size(), before);  // queued, not from inside Cancel
        QTRY_COMPARE_WITH_TIMEOUT(log.states.mid(before), QList<int>{icDisconnected}, kWaitMs);
        // By now the end report has been given, so this Cancel finds nothing to end and the list
        // must stay as it is.
        inet.Cancel();
        QTest::qWait(kSettleMs);
        QCOMPARE(log.states.mid(before), QList<int>{icDisconnected});
        QVERIFY_THROWS_EXCEPTION(Failure, inet.GetChunk(1024));
    }

    void cancelWhenIdleDoesNothing()
    {
        CurlTransfer inet;
        StateLog log(inet);
        inet.Cancel();
        QTest::qWait(kSettleMs);
        QVERIFY(log.states.isEmpty());

        // Nor after a request has given its end report.
        inet.Execute(refusedPortUrl(), QStringLiteral("GET"));
        QTRY_VERIFY_WITH_TIMEOUT(log.states.contains(icError), kWaitMs);
        const qsizetype before = log.states.size();
        // The request ended by itself with icError. An icDisconnected on top of it would be a
        // second end for the same request.
        inet.Cancel();
        QTest::qWait(kSettleMs);
        QCOMPARE(log.states.size(), before);
    }

    void nothingOfAnEarlierRequestArrivesAfterExecute_data()
    {
        QTest::addColumn<QString>("firstUrl");
        QTest::addColumn<int>("firstRun");
        // How far the first request gets before the next Execute.
        enum { Queued, UnderWay, Finished };
        QTest::newRow("failure still queued") << refusedPortUrl() << int(Queued);
        QTest::newRow("refusal still queued") << QString() << int(Queued);
        QTest::newRow("stalled request") << server_->url(Serve::StallBeforeHead) << int(UnderWay);
        QTest::newRow("stalled body") << server_->url(Serve::StallAfterBytes) << int(UnderWay);
        QTest::newRow("finished download") << server_->url(Serve::WithLength) << int(Finished);
    }

    void nothingOfAnEarlierRequestArrivesAfterExecute()
    {
        QFETCH(QString, firstUrl);
        QFETCH(int, firstRun);
        CurlTransfer inet;
        // The numbers are those of the enum in the data function, which is local there: 0 is
        // Queued, 1 is UnderWay, the rest is Finished.
        switch (firstRun) {
        case 0:  // its reports, the end among them, are posted but not delivered
            inet.Execute(firstUrl, QStringLiteral("GET"));
            // Sleeping runs no events on this thread. The first request's reports thus lie in the
            // queue, and the next Execute has to make them void. A qWait in this place would
            // deliver them and leave nothing to test.
            std::this_thread::sleep_for(200ms);
            break;
        case 1:  // under way, its end still to come
            inet.Execute(firstUrl, QStringLiteral("GET"));
            QTest::qWait(300);
            break;
        default:
            QVERIFY(runToEnd(inet, firstUrl).complete);
            break;
        }
        const Run second = runToEnd(inet, server_->url(Serve::WithLength));
        // States of the second run are compared with the whole sequence, so a single late state of
        // the first request, in front or in between, fails the test.
        QCOMPARE(second.states, kPlainSequence);
        QVERIFY(second.complete);
        QCOMPARE(second.body, server_->body());
    }

    // Everything the component tells its owner, the end reports that the
    // owner's thread decides among them, goes one way and keeps its order.
    // Here the transfer thread has queued all it has to say before the owner's
    // thread runs again: the reports come in their order with the end last
    // and once, and nothing queued comes after an end that a Cancel decided.
    void queuedReportsKeepTheirOrderWithTheEndLast_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("refused connection") << refusedPortUrl() << false;
        QTest::newRow("cancelled with the request's reports queued")
            << server_->url(Serve::StallBeforeHead) << true;
    }

    void queuedReportsKeepTheirOrderWithTheEndLast()
    {
        QFETCH(QString, url);
        QFETCH(bool, cancel);
        CurlTransfer inet;
        StateLog log(inet);
        inet.Execute(url, QStringLiteral("GET"));
        // Long enough for the transfer thread to get as far as it can: to the refusal in one row,
        // into the stall in the other.
        std::this_thread::sleep_for(300ms);  // the owner's thread runs no events meanwhile
        if (cancel)
            inet.Cancel();
        const int end = cancel ? icDisconnected : icError;
        QTRY_VERIFY_WITH_TIMEOUT(log.states.contains(end), kWaitMs);
        QTest::qWait(kSettleMs);
        QCOMPARE(log.states.last(), end);
        // Counts both kinds of end together, so an icError beside an icDisconnected fails as well
        // as a doubled one.
        QCOMPARE(log.states.count(icDisconnected) + log.states.count(icError), 1);
        const QList<int> progress = log.states.first(log.states.size() - 1);
        if (cancel) {
            // The log is empty up to the end report, although the request had been under way for
            // 300 milliseconds. Reports that were queued when Cancel was called are dropped, not
            // delivered late.
            QVERIFY(progress.isEmpty());
            QVERIFY(inet.ResponseInfo().isEmpty());
            return;
        }
        QVERIFY(progress.contains(icConnecting));
        qsizetype at = -1;
        for (const int state : progress) {
            // Positions have to grow strictly, so icConnecting (2) may be followed by icConnected
            // (3), but not by itself or by an earlier state. A state that isn't in the list gives
            // -1, which is not above the starting value -1 and fails too.
            const qsizetype position = kPlainSequence.indexOf(state);
            QVERIFY2(position > at, qPrintable(QStringLiteral("%1 out of order").arg(state)));
            at = position;
        }
        QVERIFY(!inet.ResponseInfo().isEmpty());
    }

    // Time spent waiting for room in a full buffer is not a stall: the
    // reader starts only long after the request time-out, and the body must
    // still arrive whole. Where the server pauses just after the bytes that
    // filled the buffer, nothing new arrives for a while once there is room
    // again, so the time-out must count from the end of the wait.
    void aSlowReaderIsNoStall_data()
    {
        QTest::addColumn<Serve>("serve");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("readerDelayMs");
        QTest::addColumn<int>("pauseMs");  // PausedBody: from the filled buffer to the rest
        QTest::newRow("body keeps coming") << Serve::WithLength << 400 << 1500 << 0;
        // The server is silent for 3500 ms and the reader starts after 3000. When room appears,
        // about 500 ms of silence are left, below the time-out of 1000. Counted from the last byte
        // that arrived, the silence would be over it and the download would wrongly break.
        QTest::newRow("body pauses once the buffer is full") << Serve::PausedBody << 1000 << 3000 << 3500;
    }
    void aSlowReaderIsNoStall()
    {
        QFETCH(Serve, serve);
        QFETCH(int, timeoutMs);
        QFETCH(int, readerDelayMs);
        QFETCH(int, pauseMs);
        HttpFixture big;
        // libcurl's reads fill whole blocks, so the buffer is full after this many bytes.
        const qsizetype buffered = MemoryBounds::kBufferedBlocks * MemoryBounds::kStorageBlockBytes;
        // Three times what the buffer holds, so the transfer thread has to wait for room while the
        // reader sleeps. A body that fitted in whole would not try anything here.
        big.setBody(patternBytes(3 * buffered, 7));
        big.setPause(buffered + 1, std::chrono::milliseconds(pauseMs));
        CurlTransfer inet;
        inet.setRequestTimeout(std::chrono::milliseconds(timeoutMs));
        QByteArray body;
        bool complete = false;
        QString failure;
        connect(&inet, &InternetTransfer::StateChanged, this, [&](int state) {
            if (state != icResponseCompleted)
                return;
            // The reader's delay is spent inside the handler, while the transfer thread goes on
            // filling the buffer behind it. In both rows it is well beyond the request time-out.
            QTest::qWait(readerDelayMs);  // the buffer fills up long before this ends
            failure = failureOf([&] {
                for (BodyBytes chunk = inet.GetChunk(1024); !chunk.isEmpty(); chunk = inet.GetChunk(1024))
                    body += chunk.view();
                complete = true;
            });
        });
        inet.Execute(big.url(serve), QStringLiteral("GET"));
        // Ends on either result, so that a break is shown with its message by the next line and
        // doesn't use up the whole waiting time.
        QTRY_VERIFY_WITH_TIMEOUT(complete || !failure.isEmpty(), kWaitMs);
        QVERIFY2(complete, qPrintable(failure));
        QVERIFY(body == big.body());
    }

    void destructionEndsPromptly_data()
    {
        QTest::addColumn<Serve>("serve");
        QTest::newRow("no answer") << Serve::StallBeforeHead;
        QTest::newRow("stalled body") << Serve::StallAfterBytes;
        QTest::newRow("full buffer, nobody reading") << Serve::WithLength;
    }

    void destructionEndsPromptly()
    {
        QFETCH(Serve, serve);
        HttpFixture server;
        // 12 << 20 is 12 MiB. The body has to be more than the buffer takes, or the last row would
        // find the transfer finished and not stuck.
        server.setBody(patternBytes(qsizetype(12) << 20, 3));
        auto inet = std::make_unique<CurlTransfer>();
        StateLog log(*inet);
        inet->Execute(server.url(serve), QStringLiteral("GET"));
        QTRY_VERIFY_WITH_TIMEOUT(log.states.contains(icRequestSent), kWaitMs);
        QTest::qWait(300);  // into the stall, or until the buffer is full
        QElapsedTimer timer;
        timer.start();
        // Has to stop a transfer thread that waits for the network or for room in the buffer. The
        // log is still alive here; its connection ends with the component.
        inet.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    void getChunkFailsWhenTheApplicationQuits()
    {
        CurlTransfer inet;
        QString failure;
        QByteArray body;
        connect(&inet, &InternetTransfer::StateChanged, this, [&](int state) {
            if (state != icResponseCompleted)
                return;
            // The quit comes while the handler is still reading, from an event that runs during
            // GetChunk's wait. GetChunk has to notice it and throw, or the program could not end
            // as long as the body stalls.
            QTimer::singleShot(300, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            failure = failureOf([&] {
                // A thousand chunks of 1024 bytes are about 1 MB, so the loop reaches the stall
                // long before its own end and is left by the exception.
                for (int i = 0; i < 1000; ++i)  // the body stalls long before
                    body += inet.GetChunk(1024).view();
            });
        });
        // Started from the event loop, so that exec is running by the time the handler calls for
        // the exit; an exit before exec would have no effect.
        QTimer::singleShot(0, this, [&] { inet.Execute(server_->url(Serve::StallAfterBytes), QStringLiteral("GET")); });
        QTimer bound;  // ends the test if nothing else does
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
        bound.start(kWaitMs);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!failure.isEmpty());
        QCOMPARE(body, server_->body().left(HttpFixture::kStallPrefix));
    }

    // The buffer between the threads keeps every byte in order, also when
    // writes and reads of odd sizes straddle its blocks and it fills up, and
    // hands out the bytes before a break before it reports the break.
    void bodyBufferKeepsOrderAcrossItsEnd_data()
    {
        QTest::addColumn<int>("maxBlocks");
        QTest::addColumn<qsizetype>("blockBytes");
        QTest::addColumn<qsizetype>("writeSize");
        QTest::addColumn<qsizetype>("readSize");
        QTest::addColumn<BodyBuffer::End>("end");
        // Seven doesn't divide 1000: 142 writes fill 994 bytes of a block, and the next one puts
        // six bytes there and one into the following block.
        QTest::newRow("small pieces") << 3 << qsizetype(1000) << qsizetype(7) << qsizetype(333)
                                      << BodyBuffer::End::Complete;
        QTest::newRow("writes over several blocks") << 3 << qsizetype(1000) << qsizetype(2500) << qsizetype(64)
                                                    << BodyBuffer::End::Complete;
        QTest::newRow("reads over a block") << 3 << qsizetype(1000) << qsizetype(999) << qsizetype(4096)
                                            << BodyBuffer::End::Broken;
        // With a single block of three bytes, writer and reader have to take turns for every few
        // bytes, so each switch between full and empty is tried thousands of times.
        QTest::newRow("single bytes, one block") << 1 << qsizetype(3) << qsizetype(1) << qsizetype(2)
                                                 << BodyBuffer::End::Broken;
    }

    void bodyBufferKeepsOrderAcrossItsEnd()
    {
        QFETCH(int, maxBlocks);
        QFETCH(qsizetype, blockBytes);
        QFETCH(qsizetype, writeSize);
        QFETCH(qsizetype, readSize);
        QFETCH(BodyBuffer::End, end);
        // 100000 bytes are far more than the at most 3000 the buffer can hold, so the writer is
        // made to wait again and again.
        const QByteArray sent = patternBytes(100000, 11);
        // The wake callback does nothing, as the reader below asks over and over and doesn't wait
        // to be told.
        BodyBuffer buffer([] {}, maxBlocks, blockBytes);
        std::thread writer([&] {
            // The last write takes what is left: with pieces of 7, 14285 of them make 99995 bytes
            // and the final one has 5.
            for (qsizetype at = 0; at < sent.size(); at += writeSize)
                buffer.write(sent.constData() + at, std::min(writeSize, sent.size() - at));
            buffer.finish(end);
        });
        QByteArray received;
        BodyBuffer::Taken taken{{}, BodyBuffer::End::Open};
        QElapsedTimer bound;
        bound.start();
        // Goes on while bytes come or the end is open. An end that arrives together with bytes
        // thus doesn't stop the reading, and the loop leaves only on an empty take with a known
        // end, or when its time is up.
        do {
            taken = buffer.take(readSize);
            // One take gives bytes from one block at most. A read of 4096 with blocks of 1000 gets
            // no more than 1000, so callers must not take a short chunk for the end.
            QVERIFY(taken.bytes.size() <= std::min(readSize, blockBytes));
            received += taken.bytes.view();
            if (taken.bytes.isEmpty())
                std::this_thread::yield();
        } while ((!taken.bytes.isEmpty() || taken.end == BodyBuffer::End::Open) && bound.elapsed() < kWaitMs);
        writer.join();
        QCOMPARE(taken.end, end);
        QVERIFY(received == sent);
    }

    // A reader that found nothing is woken once, by the next bytes handed
    // over or the end, and not for every write: writes are handed over
    // together, and taken as one.
    void bodyBufferWakesAWaitingReaderOnce()
    {
        // A plain int will do, since writing, handing over and taking all happen on this thread.
        // One byte is enough to wake the reader, and the delay of an hour can't run out, so no
        // wake here comes from the clock.
        int wakes = 0;
        BodyBuffer buffer([&wakes] { ++wakes; }, 4, 100, {1, 1h});
        // A take that finds nothing is what marks the reader as waiting; without it no wake would
        // be due.
        QCOMPARE(buffer.take(10).end, BodyBuffer::End::Open);
        buffer.write("ab", 2);
        buffer.write("cd", 2);
        // Written bytes are not visible to the reader until they are handed over, so the two
        // writes wake nobody yet.
        QCOMPARE(wakes, 0);
        QVERIFY(buffer.handOver());
        QCOMPARE(wakes, 1);
        QCOMPARE(buffer.take(10).bytes.toByteArray(), QByteArray("abcd"));
        buffer.write("e", 1);
        QVERIFY(buffer.handOver());
        QCOMPARE(wakes, 1);  // nobody was waiting
        QCOMPARE(buffer.take(10).bytes.toByteArray(), QByteArray("e"));
        // The reader again finds nothing and so waits once more, this time for the end, which must
        // wake it just as bytes would.
        QCOMPARE(buffer.take(10).end, BodyBuffer::End::Open);
        buffer.finish(BodyBuffer::End::Complete);
        QCOMPARE(wakes, 2);
        QCOMPARE(buffer.take(10).end, BodyBuffer::End::Complete);
    }

    // A waiting reader hears of new bytes once they are worth a turn of its
    // event loop: enough of them, a full buffer, the end, or the first of
    // them waiting the delay, whichever comes first; never once per write.
    void bodyBufferWakesTheReaderForEnough_data()
    {
        QTest::addColumn<QString>("last");  // what should wake the reader
        QTest::newRow("enough bytes") << "bytes";
        QTest::newRow("a full buffer") << "full";
        QTest::newRow("the end") << "end";
        QTest::newRow("the delay") << "delay";
    }
    void bodyBufferWakesTheReaderForEnough()
    {
        QFETCH(QString, last);
        constexpr auto kDelay = 200ms;
        std::atomic<int> wakes{0};
        // Three blocks of 10 bytes; 25 bytes are enough.
        BodyBuffer buffer([&wakes] { ++wakes; }, 3, 10, {25, kDelay});
        QCOMPARE(buffer.take(100).end, BodyBuffer::End::Open);
        // The reader waits, but no bytes have come for it. The delay counts from the first of
        // them, so there is no due time yet.
        QVERIFY(!buffer.readerWakeDue());
        const auto before = BodyBuffer::Clock::now();
        // Eight pieces of three bytes stay one short of the 25 that count as enough, and 30 bytes
        // would fill the buffer. Each row can thus add the one thing that should wake the reader.
        for (int i = 0; i < 8; ++i)
            QVERIFY(buffer.write("abc", 3) && buffer.handOver());  // 24 bytes, one short of enough
        buffer.wakeReaderIfDue();
        QCOMPARE(wakes.load(), 0);
        // The due time has to lie 200 milliseconds after some moment between the first write and
        // now. Anything later than that would let a trickle of writes push the wake ahead of
        // itself.
        const std::optional<BodyBuffer::Clock::time_point> due = buffer.readerWakeDue();
        QVERIFY(due && *due >= before + kDelay && *due <= BodyBuffer::Clock::now() + kDelay);
        std::thread writer;
        if (last == "bytes") {
            // The 25th byte: the wake has to come from handing it over, without a call of
            // wakeReaderIfDue.
            QVERIFY(buffer.write("d", 1) && buffer.handOver());
        } else if (last == "full") {
            // The buffer's three blocks hold 30 bytes: the writer wakes the
            // reader before it waits for room.
            writer = std::thread([&buffer] { buffer.write("0123456789", 10); });
            QTRY_COMPARE_WITH_TIMEOUT(wakes.load(), 1, kWaitMs);
        } else if (last == "end") {
            buffer.finish(BodyBuffer::End::Complete);
        } else {
            // Calling early must do nothing. The buffer has no clock of its own in this row: the
            // wake comes only when somebody calls after the due time, as the line behind the loop
            // does.
            while (BodyBuffer::Clock::now() < *due) {
                buffer.wakeReaderIfDue();
                QCOMPARE(wakes.load(), 0);
                std::this_thread::sleep_for(10ms);
            }
            buffer.wakeReaderIfDue();
        }
        QCOMPARE(wakes.load(), 1);
        QVERIFY(!buffer.readerWakeDue());
        QByteArray received;
        // Taking bytes also makes room. In the row with a full buffer the writer still has four of
        // its ten bytes to place, and only after this can it return and be joined.
        for (BodyBytes bytes = buffer.take(100).bytes; !bytes.isEmpty(); bytes = buffer.take(100).bytes)
            received += bytes.view();
        if (writer.joinable())
            writer.join();
        // What follows the eight pieces differs from row to row, so only the common beginning is
        // compared.
        QVERIFY(received.startsWith(QByteArray("abc").repeated(8)));
        QCOMPARE(wakes.load(), 1);
    }

    // A reader that takes bytes before it is woken for them waits no more:
    // it is not woken for them later.
    void bodyBufferForgetsAWakeOnceTheReaderTook()
    {
        int wakes = 0;
        // 50 bytes would be enough and the delay is an hour, so the three bytes written first
        // don't wake the reader by themselves.
        BodyBuffer buffer([&wakes] { ++wakes; }, 4, 100, {50, 1h});
        QCOMPARE(buffer.take(10).end, BodyBuffer::End::Open);
        QVERIFY(buffer.write("abc", 3) && buffer.handOver());
        QCOMPARE(buffer.take(10).bytes.toByteArray(), QByteArray("abc"));  // woken by something else
        QVERIFY(!buffer.readerWakeDue());
        // 60 bytes are over the 50 that wake a waiting reader. The reader's last take brought
        // bytes, however, so it counts as busy and is not to be woken.
        QVERIFY(buffer.write(QByteArray(60, 'x').constData(), 60) && buffer.handOver());
        QCOMPARE(wakes, 0);
    }

    // What waits is bounded by its storage, however small the writes: single
    // bytes fill the blocks they are copied into, and the writer waits once
    // the buffer holds its blocks, full.
    void bodyBufferCountsBlocksNotBytes()
    {
        constexpr int kBlocks = 4;
        constexpr qsizetype kBlockBytes = 64;
        // The count covers all body storage of the program, not just this buffer's, so it is
        // compared with its value from before.
        const qsizetype storageBefore = BodyBytes::storageAlive();
        BodyBuffer buffer([] {}, kBlocks, kBlockBytes);
        const QByteArray sent = patternBytes(10000, 5);
        std::atomic<qsizetype> written{0};
        std::thread writer([&] {
            for (const char byte : sent) {
                // A false result means that the buffer was aborted. The thread then returns
                // without finishing, which lets it be joined however the test ends.
                if (!buffer.write(&byte, 1))
                    return;
                ++written;
            }
            buffer.finish(BodyBuffer::End::Complete);
        });
        // Leaves no writer behind when a check fails early: the abort frees it if it waits for
        // room, and only then can the join return. The order of the two matters.
        const auto stop = qScopeGuard([&] {
            buffer.abort();
            writer.join();
        });
        // 4 blocks of 64 bytes hold 256 single bytes. The count has to reach that and stay there,
        // so the writer is held up with most of its 10000 bytes unwritten, and no space in a block
        // is wasted on small writes.
        QTRY_COMPARE(written.load(), kBlocks * kBlockBytes);  // every block full, nothing more
        QTest::qWait(100);
        QCOMPARE(written.load(), kBlocks * kBlockBytes);
        // The buffer's blocks, and the one the writer would fill next.
        QVERIFY(BodyBytes::storageAlive() - storageBefore <= (kBlocks + 1) * kBlockBytes);
        QByteArray received;
        // An empty take alone doesn't end the reading, since the writer may just be slower. The
        // loop stops when nothing was taken and the end is known.
        for (BodyBuffer::Taken taken = buffer.take(1000); taken.end == BodyBuffer::End::Open || !taken.bytes.isEmpty();
             taken = buffer.take(1000))
            received += taken.bytes.view();
        QVERIFY(received == sent);
        QCOMPARE(BodyBytes::storageAlive(), storageBefore);  // the writer let go of its blocks at the end
    }

    // Blocks are filled again for later bytes, but never while anybody
    // (a chunk, the output file) still holds them.
    void bodyBufferRefillsOnlyBlocksNobodyHolds()
    {
        constexpr qsizetype kBlockBytes = 1000;
        // 64 blocks are more than the 40 used below, so the single thread that both writes and
        // reads here can't get stuck waiting for room.
        BodyBuffer buffer([] {}, 64, kBlockBytes);
        std::vector<BodyBytes> held;
        for (int i = 0; i < 40; ++i) {
            const QByteArray sent = patternBytes(kBlockBytes, i);  // fills a block, and so hands it over
            QVERIFY(buffer.write(sent.constData(), sent.size()));
            // Each chunk shares its block and doesn't copy it. Keeping all forty forces the buffer
            // to find new storage for every round.
            held.push_back(buffer.take(kBlockBytes).bytes);
        }
        for (int i = 0; i < 40; ++i) {
            QVERIFY(held[size_t(i)].toByteArray() == patternBytes(kBlockBytes, i));  // none was written over
            // Compares every pair once, so two chunks that lie in the same block would be found
            // even if their bytes happened to look right.
            for (int j = 0; j < i; ++j)
                QVERIFY(!held[size_t(i)].sharesStorageWith(held[size_t(j)]));
        }
        // The address is kept to be compared later and is not read through, as the chunk that held
        // the block is let go on the next line.
        const char *const released = held[7].data();
        held[7] = {};
        QVERIFY(buffer.write("new", 3) && buffer.handOver());
        const BodyBytes again = buffer.take(10).bytes;
        QCOMPARE(again.toByteArray(), QByteArray("new"));
        QCOMPARE(static_cast<const void *>(again.data()), static_cast<const void *>(released));  // its storage came back
        // Refilling block 7 must not have touched the others. Number 7 itself is left out because
        // it was emptied above.
        for (int i = 0; i < 40; ++i)
            QVERIFY(i == 7 || held[size_t(i)].toByteArray() == patternBytes(kBlockBytes, i));
    }

    void abortingTheBodyBufferFreesAWaitingWriter()
    {
        const qsizetype storageBefore = BodyBytes::storageAlive();
        BodyBuffer buffer([] {}, 2, 10);
        // Starts as true, so that the final false can only come from write itself and not from a
        // thread that did nothing.
        std::atomic<bool> written{true};
        // Two blocks of ten bytes take 20 of the 100, so this single write has to wait midway. The
        // temporary array lives until write returns, also through that wait.
        std::thread writer([&] { written = buffer.write(QByteArray(100, 'x').constData(), 100); });
        QTest::qWait(100);  // the writer is stuck on a full buffer
        buffer.abort();
        writer.join();
        QVERIFY(!written);
        // After an abort the reader is told so at once and doesn't get the bytes that were still
        // waiting.
        QCOMPARE(buffer.take(100).end, BodyBuffer::End::Aborted);
        buffer.finish(BodyBuffer::End::Broken);  // as the transfer thread does at its end
        // No storage is left although nobody took the 20 bytes: an aborted buffer gives up its
        // blocks once the writing side has finished.
        QCOMPARE(BodyBytes::storageAlive(), storageBefore);
    }
};

// Creates a QCoreApplication without a GUI and runs the private slots as tests; the event loop it
// brings is what the waits and queued reports rely on. The class is declared in a source file, so
// the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestCurlTransfer)
#include "tst_curl_transfer.moc"
