// Raw, hostile and broken answers, downloaded through the main window with
// the libcurl component. Whatever the server sends, a row ends "Fertig" only
// when its file holds exactly the body that the answer declared; otherwise
// a file that was there before keeps what it held.
#include "support/http_fixture.h"
#include "support/http_window.h"
#include "support/patterns.h"
#include "support/tls_fixture.h"
#include "support/work_dir.h"
#include "transfer/status_texts.h"

#include <QtTest>

namespace {
constexpr qsizetype kBodySize = 200000;
const QByteArray kEarlier = "the file that was there before";
const QByteArray kErrorPage = "<html><body>Fehlerseite</body></html>";

QByteArray lengthField(qsizetype length)
{
    return "Content-Length: " + QByteArray::number(length) + "\r\n";
}

QByteArray chunked(const QByteArray &body)
{
    QByteArray stream;
    for (qsizetype at = 0; at < body.size(); at += 7000) {
        const QByteArray piece = body.mid(at, 7000);
        stream += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return stream + "0\r\n\r\n";
}

// How a row must end: with the declared body stored, refused before any of
// the body is kept, or broken off with what came kept only in a new file.
enum class Ends { Done, Refused, BrokenOff };
}

Q_DECLARE_METATYPE(Ends)

class HostileAnswersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpFixture> server_;
    std::unique_ptr<TlsFixture> secure_;
    QByteArray body_ = patternBytes(kBodySize, 5);

    // One answer, downloaded into a fresh folder and into one where a file
    // of the row's name exists.
    void addRow(const char *name, const QByteArray &answer, Ends ends, const QString &status,
                const QByteArray &declared = {}, const QString &size = {})
    {
        const QString path = server_->addRawAnswer(answer);
        for (const bool earlier : {false, true})
            QTest::addRow("%s, %s", name, earlier ? "file there before" : "new file")
                << server_->url(path) << earlier << ends << status << declared << size;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("no_proxy", "127.0.0.1,localhost");
        qputenv("NO_PROXY", "127.0.0.1,localhost");
        server_ = std::make_unique<HttpFixture>();
        secure_ = std::make_unique<TlsFixture>();
    }

    void rowIsDoneOnlyWithTheDeclaredBody_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("earlier");    // a file of the row's name exists
        QTest::addColumn<Ends>("ends");
        QTest::addColumn<QString>("status");  // how the Status cell begins
        QTest::addColumn<QByteArray>("declared");  // the body the answer declares (Done) or sends (BrokenOff)
        QTest::addColumn<QString>("size");    // the Size cell when Done

        const QByteArray &b = body_;
        const QByteArray half = b.left(b.size() / 2);
        const QString length = QString::number(b.size());
        const QString unknown = CellText::UnknownSize;
        const QByteArray ok = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        const QString badAnswer = QStringLiteral("Ungültige Antwort des Servers: ");
        const QString conflicting = badAnswer + QStringLiteral("Die Längenangaben des Servers widersprechen sich");
        const QString partial = QStringLiteral("Unvollständige Antwort: Der Server schickt nur einen Teil der Datei");
        const QString incomplete = QStringLiteral("Übertragung unvollständig: ");

        addRow("plain length", ok + lengthField(b.size()) + "\r\n" + b, Ends::Done, StatusText::Done, b, length);
        addRow("more body than its length", ok + lengthField(half.size()) + "\r\n" + b, Ends::Done,
               StatusText::Done, half, QString::number(half.size()));
        addRow("interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + ok + lengthField(b.size()) + "\r\n" + b,
               Ends::Done, StatusText::Done, b, length);

        // Length lists and conflicts.
        addRow("list of equal lengths", ok + "Content-Length: " + length.toLatin1() + ", " + length.toLatin1() +
                                            "\r\n\r\n" + b,
               Ends::Done, StatusText::Done, b, length);
        addRow("equal length fields", ok + lengthField(b.size()) + lengthField(b.size()) + "\r\n" + b, Ends::Done,
               StatusText::Done, b, length);
        addRow("list of differing lengths", ok + "Content-Length: " + length.toLatin1() + ", 100000\r\n\r\n" + b,
               Ends::Refused, conflicting);
        addRow("differing length fields", ok + lengthField(5000) + lengthField(4000) + "\r\n" + b.left(5000),
               Ends::Refused, conflicting);
        addRow("length list with a word", ok + "Content-Length: " + length.toLatin1() + ", many\r\n\r\n" + b,
               Ends::Refused, conflicting);
        addRow("length beyond 64 bits", ok + "Content-Length: 99999999999999999999999\r\n\r\n" + b, Ends::Refused,
               badAnswer + QStringLiteral("Die Längenangabe „99999999999999999999999“ ist keine gültige Länge"));
        addRow("chunked with a length", ok + lengthField(3000) + "Transfer-Encoding: chunked\r\n\r\n" + chunked(b),
               Ends::Done, StatusText::Done, b, unknown);
        addRow("chunked after a length list",
               ok + "Content-Length: 10, 20\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(b), Ends::Done,
               StatusText::Done, b, unknown);

        // Partial answers: no range was asked for.
        addRow("206 with part of the file",
               "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-99999/200000\r\n" + lengthField(half.size()) +
                   "\r\n" + half,
               Ends::Refused, partial);
        addRow("206 with all of the file",
               "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-199999/200000\r\n" + lengthField(b.size()) +
                   "\r\n" + b,
               Ends::Refused, partial);
        addRow("200 with part of the file",
               ok + "Content-Range: bytes 0-99999/200000\r\n" + lengthField(half.size()) + "\r\n" + half,
               Ends::Refused, partial);
        addRow("200 with a later part", ok + "Content-Range: bytes 100000-199999/200000\r\n" +
                                            lengthField(half.size()) + "\r\n" + b.mid(half.size()),
               Ends::Refused, partial);
        addRow("200 with a range of unknown total",
               ok + "Content-Range: bytes 0-199999/*\r\n" + lengthField(b.size()) + "\r\n" + b, Ends::Refused, partial);
        addRow("200 with the whole range",
               ok + "Content-Range: bytes 0-199999/200000\r\n" + lengthField(b.size()) + "\r\n" + b, Ends::Done,
               StatusText::Done, b, length);

        // Error pages with a line that looks like a status line.
        const QByteArray page = lengthField(kErrorPage.size()) + "Connection: close\r\n\r\n" + kErrorPage;
        addRow("404 with a smuggled status line", "HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK: x\r\n" + page,
               Ends::Refused, QStringLiteral("HTTP-Fehler 404: "));
        addRow("500 with a smuggled HTTP/2 line", "HTTP/1.1 500 Internal Server Error\r\nHTTP/2: 200\r\n" + page,
               Ends::Refused, QStringLiteral("HTTP-Fehler 500: "));
        const QString smuggled404 = server_->addRawAnswer("HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK: x\r\n" + page);
        addRow("redirect to a smuggling 404",
               "HTTP/1.1 302 Found\r\nLocation: " + smuggled404.toLatin1() + "\r\n" + lengthField(0) + "\r\n",
               Ends::Refused, QStringLiteral("HTTP-Fehler 404: "));
        addRow("redirect smuggling a 200",
               "HTTP/1.1 302 Found\r\nHTTP/1.1 200 OK: x\r\nLocation: " + smuggled404.toLatin1() + "\r\n" +
                   lengthField(kErrorPage.size()) + "\r\n" + kErrorPage,
               Ends::Refused, QStringLiteral("HTTP-Fehler 404: "));
        const QString good = server_->addRawAnswer(ok + lengthField(b.size()) + "\r\n" + b);
        addRow("redirect to a good answer",
               "HTTP/1.1 301 Moved Permanently\r\nHTTP/1.1 404 Not Found: x\r\nLocation: " + good.toLatin1() +
                   "\r\n" + lengthField(0) + "\r\n",
               Ends::Done, StatusText::Done, b, length);

        // Cuts.
        const QString noAnswer = QStringLiteral("Keine Antwort vom Server");
        addRow("cut in the status line", "HTTP/1.1 20", Ends::Refused, noAnswer);
        addRow("cut in the head", ok + "Content-Len", Ends::Refused, noAnswer);
        addRow("cut before the blank line", ok + lengthField(b.size()), Ends::Refused, incomplete);
        addRow("cut in the body", ok + lengthField(b.size()) + "\r\n" + half, Ends::BrokenOff, incomplete, half);
        addRow("cut in a chunk", ok + "Transfer-Encoding: chunked\r\n\r\n" + chunked(b).left(half.size()),
               Ends::BrokenOff, incomplete);
    }

    void rowIsDoneOnlyWithTheDeclaredBody()
    {
        QFETCH(QString, url);
        QFETCH(bool, earlier);
        QFETCH(Ends, ends);
        QFETCH(QString, status);
        QFETCH(QByteArray, declared);
        QFETCH(QString, size);

        WorkDir dir;
        HttpWindow w;
        const RowId row = w.add(url);
        const QString name = w.cell(row, ColName);
        if (earlier) {
            QFile file(QDir(dir.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kEarlier);
        }
        QVERIFY(w.download(row));
        const QString shown = w.cell(row, ColStatus);
        QVERIFY2(shown.startsWith(status), qPrintable(shown));

        const QByteArray stored = dir.read(name);
        if (shown == StatusText::Done) {
            QCOMPARE(ends, Ends::Done);
            QVERIFY2(stored == declared, qPrintable(QString::number(stored.size())));
            QCOMPARE(w.cell(row, ColSize), size);
        } else if (earlier) {
            QVERIFY(ends != Ends::Done);
            QCOMPARE(stored, kEarlier);
        } else if (ends == Ends::BrokenOff) {
            QVERIFY(stored.size() < body_.size());
            if (!declared.isEmpty())
                QVERIFY(declared.startsWith(stored));
        } else {
            QVERIFY(ends != Ends::Done);
            QVERIFY2(!dir.exists(name), "nothing is written for a refused answer");
        }
        // Nothing beside it either: no temporary file, no second name.
        const QStringList expected = dir.exists(name) ? QStringList{name} : QStringList{};
        QCOMPARE(dir.files(), expected);
    }

    // Which redirects a download follows: from https only to https, since
    // anyone on the way can change what comes over plain http.
    void redirectsKeepADownloadSecure_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("status");  // how the Status cell begins
        const QByteArray good = "HTTP/1.1 200 OK\r\n" + lengthField(body_.size()) + "Connection: close\r\n\r\n" + body_;
        const auto redirect = [](const QString &target) {
            return "HTTP/1.1 302 Found\r\nLocation: " + target.toLatin1() + "\r\n" + lengthField(kErrorPage.size()) +
                   "Connection: close\r\n\r\n" + kErrorPage;
        };
        const QString plainGood = server_->url(server_->addRawAnswer(good));
        const QString secureGood = secure_->url(secure_->addRawAnswer(good));
        const QString downgrade = QStringLiteral(
            "Unsichere Weiterleitung abgelehnt: Eine HTTPS-Adresse wird nicht auf die ungeschützte Adresse „%1“ "
            "weitergeleitet");

        QTest::newRow("https, no redirect") << secureGood << StatusText::Done;
        QTest::newRow("https to https") << secure_->url(secure_->addRawAnswer(redirect(secureGood)))
                                        << StatusText::Done;
        QTest::newRow("http to https") << server_->url(server_->addRawAnswer(redirect(secureGood)))
                                       << StatusText::Done;
        QTest::newRow("http to http") << server_->url(server_->addRawAnswer(redirect(plainGood))) << StatusText::Done;
        QTest::newRow("https to http") << secure_->url(secure_->addRawAnswer(redirect(plainGood)))
                                       << downgrade.arg(plainGood);
        // The way back to plain http is refused however many hops it takes.
        const QString plainHop = server_->url(server_->addRawAnswer(redirect(secureGood)));
        QTest::newRow("https to http to https") << secure_->url(secure_->addRawAnswer(redirect(plainHop)))
                                                << downgrade.arg(plainHop);
        const QString secureHop = secure_->url(secure_->addRawAnswer(redirect(plainGood)));
        QTest::newRow("https to https to http") << secure_->url(secure_->addRawAnswer(redirect(secureHop)))
                                                << downgrade.arg(plainGood);
        // A target without a scheme keeps https, whatever port it names.
        QString schemeRelative = plainGood;
        schemeRelative.remove(0, 5);
        QTest::newRow("https to a target without a scheme")
            << secure_->url(secure_->addRawAnswer(redirect(schemeRelative)))
            << QStringLiteral("Sichere Verbindung fehlgeschlagen: ");
    }

    void redirectsKeepADownloadSecure()
    {
        QFETCH(QString, url);
        QFETCH(QString, status);
        WorkDir dir;
        HttpWindow w;
        qobject_cast<CurlTransfer *>(&w.window->Inet1())->setTrustedCertificates(secure_->certificatePem());
        const RowId row = w.add(url);
        const QString name = w.cell(row, ColName);
        QFile earlier(QDir(dir.path()).filePath(name));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(kEarlier);
        earlier.close();
        QVERIFY(w.download(row));
        const QString shown = w.cell(row, ColStatus);
        QVERIFY2(shown.startsWith(status), qPrintable(shown));
        QCOMPARE(dir.read(name), shown == StatusText::Done ? body_ : kEarlier);
        QCOMPARE(dir.files(), QStringList{name});
    }
};

QTEST_MAIN(HostileAnswersTest)
#include "tst_hostile_answers.moc"
