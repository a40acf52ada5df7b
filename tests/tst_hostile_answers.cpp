// Raw, hostile and broken answers, downloaded through the main window with
// the libcurl component. Whatever the server sends, a row ends "Fertig" only
// when its file holds exactly the body that the answer declared; otherwise
// a file that was there before keeps what it held.
#include "support/http_fixture.h"
#include "support/http_window.h"
#include "support/patterns.h"
#include "support/proxy_environment.h"
#include "support/tls_fixture.h"
#include "support/work_dir.h"
#include "transfer/status_texts.h"

#include <QtTest>

namespace {
// Several rows spell out byte ranges such as 0-99999/200000 and 0-199999/200000, and one a second
// length of 100000. Changing this size means changing those literals too.
constexpr qsizetype kBodySize = 200000;
const QByteArray kEarlier = "the file that was there before";
// Body of the answers whose head is at fault. It is sent with its true length, so nothing but the
// head can be the reason for a refusal.
const QByteArray kErrorPage = "<html><body>Fehlerseite</body></html>";

// Returns one whole field line with its line end but without the blank line that closes a head.
// Callers add that blank line themselves or leave it out to cut the answer short.
QByteArray lengthField(qsizetype length)
{
    return "Content-Length: " + QByteArray::number(length) + "\r\n";
}

QByteArray chunked(const QByteArray &body)
{
    QByteArray stream;
    // Splits 200000 bytes into 28 pieces of 7000, each announced as 1b58 in hexadecimal, and a
    // last one of 4000, announced as fa0. An empty body skips the loop and leaves just the closing
    // chunk.
    for (qsizetype at = 0; at < body.size(); at += 7000) {
        const QByteArray piece = body.mid(at, 7000);
        stream += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    // The zero chunk and an empty trailer section. The rows with trailer fields chop off the last
    // two bytes and put their fields there.
    return stream + "0\r\n\r\n";
}

// How a row must end: with the declared body stored, refused before any of
// the body is kept, or broken off with what came kept only in a new file.
enum class Ends { Done, Refused, BrokenOff };
}

// Lets an Ends value travel in a test table column and come back through QFETCH. The macro
// specialises a Qt template, so it must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Ends)

class HostileAnswersTest : public QObject {
    Q_OBJECT

private:
    // Both servers are created in initTestCase, because the _data functions already register
    // answers on them while they build their rows.
    std::unique_ptr<HttpFixture> server_;
    std::unique_ptr<TlsFixture> secure_;
    // The answers and the expected file contents are both cut from this one array, so a comparison
    // of bytes finds lost, repeated or swapped parts.
    QByteArray body_ = patternBytes(kBodySize, 5);

    // One answer, downloaded into a fresh folder and into one where a file
    // of the row's name exists.
    void addRow(const char *name, const QByteArray &answer, Ends ends, const QString &status,
                const QByteArray &declared = {}, const QString &size = {})
    {
        // Registered once and used by both rows below, so the same answer is fetched from the same
        // address twice.
        const QString path = server_->addRawAnswer(answer);
        // The qualified call is needed because this member hides QTest::addRow. The name goes in
        // as an argument, not as the format, so a percent sign in it would do no harm. The values
        // must be streamed in the order in which addColumns declares the columns.
        for (const bool earlier : {false, true})
            QTest::addRow("%s, %s", name, earlier ? "file there before" : "new file")
                << server_->url(path) << earlier << ends << status << declared << size;
    }

    // Must run before the first row is added. The order here is the order in which addRow streams
    // its values, while downloadRow fetches them by name and type.
    static void addColumns()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("earlier");    // a file of the row's name exists
        QTest::addColumn<Ends>("ends");
        QTest::addColumn<QString>("status");  // how the Status cell begins
        QTest::addColumn<QByteArray>("declared");  // the body the answer declares (Done) or sends (BrokenOff)
        QTest::addColumn<QString>("size");    // the Size cell when Done
    }

    // Downloads the row's answer and checks how the row ended and what the
    // folder holds.
    void downloadRow()
    {
        QFETCH(QString, url);
        QFETCH(bool, earlier);
        QFETCH(Ends, ends);
        QFETCH(QString, status);
        QFETCH(QByteArray, declared);
        QFETCH(QString, size);

        // Declared before the window, so it is destroyed after it: the window is gone before the
        // folder object is.
        WorkDir dir;
        HttpWindow w;
        const RowId row = w.add(url);
        // The name is taken from the window before the download starts. The file placed there
        // beforehand therefore collides with the one the download wants to write, and the same
        // name finds the result afterwards.
        const QString name = w.cell(row, ColName);
        if (earlier) {
            // The file object lives only in this block. Leaving it closes the file and flushes the
            // text to disk before the download begins.
            QFile file(QDir(dir.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kEarlier);
        }
        // Rows that expect a refusal must pass this check too, so a true result does not mean that
        // a file was stored. What happened is read from the Status cell below.
        QVERIFY(w.download(row));
        const QString shown = w.cell(row, ColStatus);
        // Compares the beginning only, so a row may give just the part of a message that it cares
        // about and leave the detail after it open.
        QVERIFY2(shown.startsWith(status), qPrintable(shown));

        const QByteArray stored = dir.read(name);
        // The branch follows what the window shows, not what the row expects. A status that merely
        // begins like the finished text lands in the branches below, where a row expecting Done
        // fails.
        if (shown == StatusText::Done) {
            QCOMPARE(ends, Ends::Done);
            // Checked apart from the content: rows without a body expect empty bytes, and an empty
            // read alone would not prove that a file exists.
            QVERIFY2(dir.exists(name), "a complete answer is a file, an empty body an empty one");
            // Reports the stored size on failure, which says more about a cut or overlong file
            // than a dump of its bytes.
            QVERIFY2(stored == declared, qPrintable(QString::number(stored.size())));
            QCOMPARE(w.cell(row, ColSize), size);
        } else if (earlier) {
            QVERIFY(ends != Ends::Done);
            // Holds for broken-off downloads as well as refused ones: even when part of the body
            // arrived, the earlier file must not be replaced or shortened.
            QCOMPARE(stored, kEarlier);
        } else if (ends == Ends::BrokenOff) {
            // Strictly smaller, so a file with the full body size fails here, also in the row that
            // sends the whole body and breaks off in the trailer fields. No file at all is
            // acceptable in this branch.
            QVERIFY(stored.size() < body_.size());
            // Bytes that were kept must be an unaltered beginning of what was sent. An empty
            // result passes, since any array starts with the empty one. The row cut inside a chunk
            // gives no bytes to compare and is checked by size alone.
            if (!declared.isEmpty())
                QVERIFY(declared.startsWith(stored));
        } else {
            QVERIFY(ends != Ends::Done);
            QVERIFY2(!dir.exists(name), "nothing is written for a refused answer");
        }
        // Nothing beside it either: no temporary file, no second name.
        const QStringList expected = dir.exists(name) ? QStringList{name} : QStringList{};
        // With an earlier file the list must hold exactly that name. Without one it must hold the
        // new file or nothing.
        QCOMPARE(dir.files(), expected);
    }

private Q_SLOTS:
    // QtTest runs this before the first _data function. The proxy settings are dealt with first,
    // before any fixture or window exists.
    void initTestCase()
    {
        reachLoopbackDirectly();
        server_ = std::make_unique<HttpFixture>();
        secure_ = std::make_unique<TlsFixture>();
    }

    void rowIsDoneOnlyWithTheDeclaredBody_data()
    {
        addColumns();

        const QByteArray &b = body_;
        // The first 100000 bytes. Rows use it both as a truncated body and as a complete but
        // shorter one, depending on the length they declare.
        const QByteArray half = b.left(b.size() / 2);
        const QString length = QString::number(b.size());
        const QString unknown = CellText::UnknownSize;
        // Ends after its field lines without a blank line, so a row can append further fields and
        // then close the head itself.
        const QByteArray ok = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        const QString badAnswer = QStringLiteral("Ungültige Antwort des Servers: ");
        const QString conflicting = badAnswer + QStringLiteral("Die Längenangaben des Servers widersprechen sich");
        const QString partial = QStringLiteral("Unvollständige Antwort: Der Server schickt nur einen Teil der Datei");
        const QString incomplete = QStringLiteral("Übertragung unvollständig: ");

        addRow("plain length", ok + lengthField(b.size()) + "\r\n" + b, Ends::Done, StatusText::Done, b, length);
        // Declares 100000 bytes and sends 200000. The surplus does not belong to the answer, so
        // the file and the Size cell must both show 100000.
        addRow("more body than its length", ok + lengthField(half.size()) + "\r\n" + b, Ends::Done,
               StatusText::Done, half, QString::number(half.size()));
        addRow("interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + ok + lengthField(b.size()) + "\r\n" + b,
               Ends::Done, StatusText::Done, b, length);

        // Length lists and conflicts.
        addRow("list of equal lengths", ok + "Content-Length: " + length.toLatin1() + ", " + length.toLatin1() +
                                            "\r\n\r\n" + b,
               Ends::Done, StatusText::Done, b, length);
        // Repeating the same value leaves one possible length, so this is no conflict, just like
        // the list of equal values above.
        addRow("equal length fields", ok + lengthField(b.size()) + lengthField(b.size()) + "\r\n" + b, Ends::Done,
               StatusText::Done, b, length);
        addRow("list of differing lengths", ok + "Content-Length: " + length.toLatin1() + ", 100000\r\n\r\n" + b,
               Ends::Refused, conflicting);
        // The body matches the first of the two lengths, so a reader that simply took that one
        // would see a complete answer. It must be refused all the same.
        addRow("differing length fields", ok + lengthField(5000) + lengthField(4000) + "\r\n" + b.left(5000),
               Ends::Refused, conflicting);
        // A length not written as digits is named as it came, not taken
        // for two lengths that disagree.
        const auto notALength = [&badAnswer](const char *value) {
            // The value is expected exactly as the server wrote it, between the quotation marks,
            // so the message shows what was wrong with it.
            return badAnswer + QStringLiteral("Die Längenangabe „%1“ ist keine gültige Länge").arg(value);
        };
        // Only the member that is no number is named, not the whole list, even though the first
        // member is a usable length.
        addRow("length list with a word", ok + "Content-Length: " + length.toLatin1() + ", many\r\n\r\n" + b,
               Ends::Refused, notALength("many"));
        // This row and the next two write 5000 in forms that a lenient number parser accepts:
        // +5000, 5e3 and 0x1388. The body has exactly 5000 bytes, so a size mismatch cannot be
        // what causes the refusal.
        addRow("length with a plus sign", ok + "Content-Length: +5000\r\n\r\n" + b.left(5000), Ends::Refused,
               notALength("+5000"));
        addRow("length in exponent notation", ok + "Content-Length: 5e3\r\n\r\n" + b.left(5000), Ends::Refused,
               notALength("5e3"));
        addRow("length in hexadecimal", ok + "Content-Length: 0x1388\r\n\r\n" + b.left(5000), Ends::Refused,
               notALength("0x1388"));
        // Reading up to the blank would give 5, and ignoring the blank would give 5000. Neither
        // reading may be picked.
        addRow("length with a blank inside", ok + "Content-Length: 5 000\r\n\r\n" + b.left(5000), Ends::Refused,
               notALength("5 000"));
        // Far above 2 to the power of 64, about 1.8 times 10 to the 19th. Such a value must be
        // refused, not wrapped round or clamped to the largest number.
        addRow("length beyond 64 bits", ok + "Content-Length: 99999999999999999999999\r\n\r\n" + b, Ends::Refused,
               badAnswer + QStringLiteral("Die Längenangabe „99999999999999999999999“ ist keine gültige Länge"));
        // With chunked coding the chunks decide where the body ends, so the 3000 is ignored and
        // all 200000 bytes are stored. No length counts then, and the Size cell stays unknown.
        addRow("chunked with a length", ok + lengthField(3000) + "Transfer-Encoding: chunked\r\n\r\n" + chunked(b),
               Ends::Done, StatusText::Done, b, unknown);
        // The list 10, 20 would be refused as a conflict in an unchunked answer. Here the length
        // plays no part, so it must not lead to a refusal.
        addRow("chunked after a length list",
               ok + "Content-Length: 10, 20\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(b), Ends::Done,
               StatusText::Done, b, unknown);

        // Partial answers: no range was asked for.
        addRow("206 with part of the file",
               "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-99999/200000\r\n" + lengthField(half.size()) +
                   "\r\n" + half,
               Ends::Refused, partial);
        // The bytes would make a complete file, but the status is refused by itself: a request
        // without a range has no use for a 206.
        addRow("206 with all of the file",
               "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-199999/200000\r\n" + lengthField(b.size()) +
                   "\r\n" + b,
               Ends::Refused, partial);
        // Length and body agree with each other, and the status claims a full answer. The range
        // field alone shows that 100000 of 200000 bytes are missing.
        addRow("200 with part of the file",
               ok + "Content-Range: bytes 0-99999/200000\r\n" + lengthField(half.size()) + "\r\n" + half,
               Ends::Refused, partial);
        addRow("200 with a later part", ok + "Content-Range: bytes 100000-199999/200000\r\n" +
                                            lengthField(half.size()) + "\r\n" + b.mid(half.size()),
               Ends::Refused, partial);
        // The asterisk leaves the total open, so 200000 received bytes cannot be shown to be the
        // whole file.
        addRow("200 with a range of unknown total",
               ok + "Content-Range: bytes 0-199999/*\r\n" + lengthField(b.size()) + "\r\n" + b, Ends::Refused, partial);
        // The range runs from the first byte to the last of the stated total, so it takes nothing
        // away from the file and the answer counts as complete.
        addRow("200 with the whole range",
               ok + "Content-Range: bytes 0-199999/200000\r\n" + lengthField(b.size()) + "\r\n" + b, Ends::Done,
               StatusText::Done, b, length);

        // Cuts.
        const QString noAnswer = QStringLiteral("Keine Antwort vom Server");
        addRow("cut in the status line", "HTTP/1.1 20", Ends::Refused, noAnswer);
        addRow("cut in the head", ok + "Content-Len", Ends::Refused, noAnswer);
        // The length line arrives whole, but the head is never closed. The row is still refused,
        // since no body has begun, yet the text differs from that of a cut inside a line.
        addRow("cut before the blank line", ok + lengthField(b.size()), Ends::Refused, incomplete);
        addRow("cut in the body", ok + lengthField(b.size()) + "\r\n" + half, Ends::BrokenOff, incomplete, half);
        // Takes the first 100000 bytes of the chunk stream, framing included. A full chunk costs
        // 7008 bytes, so 14 chunks use 98112. The remaining 1888 bytes hold a 6-byte size line and
        // 1882 bytes of body. At most 99882 body bytes arrive, too few for a complete file.
        addRow("cut in a chunk", ok + "Transfer-Encoding: chunked\r\n\r\n" + chunked(b).left(half.size()),
               Ends::BrokenOff, incomplete);
    }

    void rowIsDoneOnlyWithTheDeclaredBody() { downloadRow(); }

    // Every head of a download, interim answers and redirects included, is
    // taken only when it reads one way: an HTTP status line with the code
    // that libcurl acts on, and field lines of a name, a colon and a value
    // without control characters. A head that another reader could take
    // differently is refused before anything is written.
    void onlyHeadsThatReadOneWayAreTaken_data()
    {
        addColumns();
        const QByteArray &b = body_;
        const QString length = QString::number(b.size());
        // Closes the head with its blank line, so a row puts its odd field in front of this. It
        // contributes two fields to the count that the limit rows further down rely on.
        const QByteArray fields = lengthField(b.size()) + "Connection: close\r\n\r\n";
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        const QByteArray page = lengthField(kErrorPage.size()) + "Connection: close\r\n\r\n" + kErrorPage;
        // A sound answer that redirects lead to. It goes into Location as addRawAnswer returned
        // it, without passing through url().
        const QString good = server_->addRawAnswer(ok + fields + b);
        const QString statusLine = QStringLiteral("Ungültige Antwort des Servers: Die Antwort von 127.0.0.1 ist "
                                                  "keine gültige Antwort eines Webservers");
        // Rows that use the bare text instead leave open whether the offending line is quoted
        // after it.
        const auto quotedStatusLine = [&statusLine](const QString &line) {
            return statusLine + QStringLiteral(" („%1“)").arg(line);
        };
        const QString badField = QStringLiteral("Ungültige Antwort des Servers: Eine Kopfzeile von 127.0.0.1 ");
        const auto invalidField = [&badField](const QString &line) {
            return badField + QStringLiteral("ist ungültig („%1“)").arg(line);
        };
        const QString controlCharacter = badField + QStringLiteral("enthält ein Steuerzeichen");

        // Status lines that are no HTTP. This libcurl reads several of them
        // as a 200, or reads a code from them that the line does not hold.
        const auto notHttp = [&](const char *name, const QByteArray &line, const QString &report) {
            // Everything after the tested line is a correct answer with a complete body, so the
            // status line alone decides the row.
            addRow(name, line + "\r\n" + page, Ends::Refused, report);
        };
        notHttp("lower-case version", "http/1.1 404 Not Found", quotedStatusLine("http/1.1 404 Not Found"));
        notHttp("mixed-case version", "Http/1.1 500 Internal Server Error",
                quotedStatusLine("Http/1.1 500 Internal Server Error"));
        notHttp("unknown version", "HTTP/X 404 Not Found", quotedStatusLine("HTTP/X 404 Not Found"));
        // Read with the code the line holds: the version alone tells them.
        notHttp("lower-case version of a 200", "http/1.1 200 OK", quotedStatusLine("http/1.1 200 OK"));
        notHttp("unknown version of a 200", "HTTP/X 200 OK", quotedStatusLine("HTTP/X 200 OK"));
        notHttp("version 1.2", "HTTP/1.2 200 OK", statusLine);
        notHttp("version 3", "HTTP/3 200", statusLine);
        notHttp("version without a minor number", "HTTP/1 200 OK", statusLine);
        notHttp("blank before the version", " HTTP/1.1 200 OK", statusLine);
        // The message shows the line tidied up: the two blanks of the answer appear as one in the
        // expected quotation.
        notHttp("two blanks before the code", "HTTP/1.1  200 OK", quotedStatusLine("HTTP/1.1 200 OK"));
        notHttp("tab before the code", "HTTP/1.1\t200 OK", statusLine);
        // A blank must separate the code from the phrase. Ending the line right after the code is
        // fine, as the row without a phrase further down shows.
        notHttp("code run into the phrase", "HTTP/1.1 200OK", quotedStatusLine("HTTP/1.1 200OK"));
        notHttp("four-digit code", "HTTP/1.1 2000 OK", statusLine);
        // Read as a number this would be 200. The rule is exactly three digits, which also
        // excludes the four-digit and two-digit codes around it.
        notHttp("code with a leading zero", "HTTP/1.1 0200 OK", statusLine);
        notHttp("two-digit code", "HTTP/1.1 20 OK", statusLine);
        // Three digits in the right place, so this row tests the upper bound of the code and not
        // its form.
        notHttp("code beyond 599", "HTTP/1.1 600 OK", quotedStatusLine("HTTP/1.1 600 OK"));
        notHttp("no code", "HTTP/1.1 OK", statusLine);
        notHttp("shoutcast answer", "ICY 200 OK", statusLine);
        // The carriage return is shown as a blank in the quotation, so it cannot break the text of
        // the Status cell.
        notHttp("lone CR in the phrase", "HTTP/1.1 200 O\rK", quotedStatusLine("HTTP/1.1 200 O K"));
        notHttp("NUL in the phrase", QByteArray("HTTP/1.1 200 O\0K", 17), QStringLiteral("Ungültige Antwort des Servers: "));
        // The complete escape sequence is missing from the expected text, not just its first byte,
        // so nothing of it reaches the Status cell.
        notHttp("escape sequence in the phrase", "HTTP/1.1 200 \x1b[2JOK", quotedStatusLine("HTTP/1.1 200 OK"));
        // The rule holds for every head of the request, not only the last.
        addRow("interim answer that is no HTTP", "HTTP/1.1  100 Continue\r\n\r\n" + ok + fields + b, Ends::Refused,
               quotedStatusLine("HTTP/1.1 100 Continue"));
        // The target is a sound answer, so storing it would look like success. The message must
        // quote the line of the redirect and not that of the target.
        addRow("redirect whose status line is no HTTP",
               "HTTP/1.1  302 Found\r\nLocation: " + good.toLatin1() + "\r\n" + lengthField(0) + "\r\n",
               Ends::Refused, quotedStatusLine("HTTP/1.1 302 Found"));
        // The reverse case: the redirect is sound and is followed, and the answer behind it fails.
        // The inner answer is registered first because its address goes into the outer one.
        addRow("redirect to an answer that is no HTTP",
               "HTTP/1.1 302 Found\r\nLocation: " +
                   server_->addRawAnswer("http/1.1 404 Not Found\r\n" + page).toLatin1() + "\r\n" + lengthField(0) +
                   "\r\n",
               Ends::Refused, quotedStatusLine("http/1.1 404 Not Found"));
        // The status line itself is valid, so this is reported as an HTTP error and not as an
        // unreadable answer. The 200 that follows must not be taken for the result.
        addRow("unasked switch to another protocol",
               "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n" + ok + fields + b,
               Ends::Refused, QStringLiteral("HTTP-Fehler 101 von 127.0.0.1: Wechsel zu einem anderen Protokoll, der nicht verlangt wurde"));
        addRow("early hints first", "HTTP/1.1 103 Early Hints\r\nLink: </style.css>\r\n\r\n" + ok + fields + b,
               Ends::Done, StatusText::Done, b, length);
        // Sound status lines, HTTP/2's as libcurl writes it among them.
        addRow("status line without a phrase", "HTTP/1.1 200\r\n" + fields + b, Ends::Done, StatusText::Done, b, length);
        addRow("HTTP/1.0 status line", "HTTP/1.0 200 OK\r\n" + fields + b, Ends::Done, StatusText::Done, b, length);
        addRow("HTTP/2 status line", "HTTP/2 200 \r\n" + fields + b, Ends::Done, StatusText::Done, b, length);
        // This head has no Connection field, so the declared length alone marks the end of the
        // body.
        addRow("status lines ended by LF alone", "HTTP/1.1 200 OK\n" + lengthField(b.size()) + "\n" + b, Ends::Done,
               StatusText::Done, b, length);

        // A line that looks like a status line counts as one only at the
        // start of a head; inside one it is a field line, and no valid one.
        addRow("status line inside a redirect's head",
               "HTTP/1.1 302 Found\r\nLocation: " + good.toLatin1() + "\r\nHTTP/1.1 302 Found: x\r\n" +
                   lengthField(0) + "\r\n",
               Ends::Refused, invalidField("HTTP/1.1 302 Found: x"));
        // The added colon makes the line look like a field called "HTTP/1.1 200 OK". A field name
        // may hold neither blanks nor a slash, so the line is refused, and the answer is not taken
        // for a 200.
        addRow("status line inside an error page's head", "HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK: x\r\n" + page,
               Ends::Refused, invalidField("HTTP/1.1 200 OK: x"));
        addRow("status line inside an interim head",
               "HTTP/1.1 100 Continue\r\nHTTP/1.1 200 OK: x\r\n\r\n" + ok + fields + b, Ends::Refused,
               invalidField("HTTP/1.1 200 OK: x"));

        // Field lines that are not "name: value".
        addRow("blank before the colon", ok + "Content-Length : 5000\r\nConnection: close\r\n\r\n" + b.left(5000),
               Ends::Refused, invalidField("Content-Length : 5000"));
        addRow("line without a colon", ok + "Content-Length 5000\r\n" + fields + b, Ends::Refused,
               QStringLiteral("Ungültige Antwort des Servers: "));
        // Has a colon, but the name before it is empty.
        addRow("line that is only a colon", ok + ": 5000\r\n" + fields + b, Ends::Refused, invalidField(": 5000"));
        // A line that begins with a blank continues the field before it,
        // read as one blank; one with no field before it continues nothing.
        // A fold of a field that decides how the answer is read is refused:
        // libcurl acts on its first line alone.
        addRow("field folded onto a second line", ok + "X-Note: first\r\n second\r\n" + fields + b, Ends::Done,
               StatusText::Done, b, length);
        addRow("field folded with a tab over three lines", ok + "X-Note: first\r\n\tsecond\r\n  third\r\n" + fields + b,
               Ends::Done, StatusText::Done, b, length);
        addRow("field folded in an interim head",
               "HTTP/1.1 103 Early Hints\r\nLink: </a.css>,\r\n </b.css>\r\n\r\n" + ok + fields + b, Ends::Done,
               StatusText::Done, b, length);
        addRow("field folded in a redirect's head",
               "HTTP/1.1 302 Found\r\nLocation: " + good.toLatin1() + "\r\nX-Note: a\r\n b\r\n" + lengthField(0) +
                   "\r\n",
               Ends::Done, StatusText::Done, b, length);
        const QString foldedFirst = badField + QStringLiteral("beginnt mit einem Leerzeichen, setzt aber keine "
                                                              "Kopfzeile davor fort");
        addRow("fold before the first field", ok + " X-Note: fold\r\n" + fields + b, Ends::Refused, foldedFirst);
        // The Link field of the interim head must not count as the field that is being continued.
        // What came before has to be forgotten when a new head begins.
        addRow("fold before the first field after an interim head",
               "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" + ok + " X-Note: fold\r\n" + fields + b,
               Ends::Refused, foldedFirst);
        const auto foldedFraming = [](const char *field) {
            return QStringLiteral("Ungültige Antwort des Servers: Die Angabe „%1“ von 127.0.0.1 ist auf mehrere "
                                  "Zeilen umbrochen und lässt sich so nicht eindeutig lesen").arg(field);
        };
        addRow("length folded onto a second line", ok + "Content-Length:\r\n 5000\r\n\r\n" + b.left(5000),
               Ends::Refused, QStringLiteral("Ungültige Antwort des Servers: "));
        // The first line alone says 5000, while joining the fold gives "5000 0". As the two
        // readings differ, the field is refused by name.
        addRow("length folded after its value", ok + "Content-Length: 5000\r\n 0\r\n\r\n" + b, Ends::Refused,
               foldedFraming("Content-Length"));
        addRow("transfer coding folded", ok + "Transfer-Encoding:\r\n chunked\r\n\r\n" + chunked(b), Ends::Refused,
               foldedFraming("Transfer-Encoding"));
        addRow("range folded", ok + "Content-Range: bytes 0-199999/\r\n 200000\r\n" + fields + b, Ends::Refused,
               foldedFraming("Content-Range"));
        // The first line is a complete, working target and the fold would change it. Following the
        // first line alone would end in a finished download.
        addRow("redirect target folded",
               "HTTP/1.1 302 Found\r\nLocation: " + good.toLatin1() + "\r\n /elsewhere\r\n" + lengthField(0) + "\r\n",
               Ends::Refused, foldedFraming("Location"));
        // Here Location decides nothing, as a 200 is not followed anywhere. The fold is treated
        // like that of any other field and the file is stored.
        addRow("target folded in an answer that is no redirect",
               ok + "Location: /elsewhere\r\n /and-on\r\n" + fields + b, Ends::Done, StatusText::Done, b, length);
        addRow("control character in a fold", ok + "X-Note: a\r\n b\x01\r\n" + fields + b, Ends::Refused,
               controlCharacter);
        // A reader that ends lines at a lone carriage return would find a second length of 5000
        // here, against the 200000 in the fields after it.
        addRow("lone CR in a field value", ok + "X-Note: a\rContent-Length: 5000\r\n" + fields + b, Ends::Refused,
               controlCharacter);
        // The line ends with the last two bytes, so the first carriage return is part of the value
        // and counts as a control character.
        addRow("CR CR LF after a field", ok + "X-Note: a\r\r\n" + fields + b, Ends::Refused, controlCharacter);
        addRow("lone CR as the blank line", ok + lengthField(b.size()) + "\r\r\n" + b, Ends::Refused,
               QStringLiteral("Ungültige Antwort des Servers: "));
        addRow("NUL in a field value", ok + QByteArray("X-Note: a\0b\r\n", 12) + fields + b, Ends::Refused,
               QStringLiteral("Ungültige Antwort des Servers: "));
        addRow("control character in a field value", ok + "X-Note: a\x01b\r\n" + fields + b, Ends::Refused,
               controlCharacter);
        // DEL has the value 0x7f, above the range of the other ASCII control characters, so a
        // check for bytes below 0x20 would miss it.
        addRow("DEL in a field value", ok + "X-Note: a\x7f\r\n" + fields + b, Ends::Refused, controlCharacter);
        // The tab is a control character that field values may contain, and the byte 0xf6 lies
        // outside ASCII. Neither may lead to a refusal.
        addRow("tab and Latin-1 in a field value", ok + "X-Note: a\tgel\xf6scht\r\n" + fields + b, Ends::Done,
               StatusText::Done, b, length);
        addRow("field without blanks or value", ok + "X-Empty:\r\nX-Tight:1\r\n" + fields + b, Ends::Done,
               StatusText::Done, b, length);

        // Redirect targets: libcurl follows the first of two.
        const QString other = server_->addRawAnswer(ok + lengthField(5) + "Connection: close\r\n\r\nother");
        const auto redirect = [](const QByteArray &locations) {
            // Expects complete field lines with their line ends, so a row can pass one Location,
            // several of them or oddly written ones.
            return "HTTP/1.1 302 Found\r\n" + locations + lengthField(0) + "\r\n";
        };
        addRow("redirect with two different targets",
               redirect("Location: " + good.toLatin1() + "\r\nLocation: " + other.toLatin1() + "\r\n"),
               Ends::Refused,
               QStringLiteral("Ungültige Antwort des Servers: 127.0.0.1 leitet zugleich auf „%1“ und auf „%2“ weiter")
                   .arg(good, other));
        // An empty value counts as a target of its own, so it disagrees with the real one and is
        // not skipped.
        addRow("redirect with an empty and a real target",
               redirect("Location: \r\nLocation: " + good.toLatin1() + "\r\n"), Ends::Refused,
               QStringLiteral("Ungültige Antwort des Servers: 127.0.0.1 leitet zugleich auf „“ und auf „%1“ weiter")
                   .arg(good));
        // Field names match in either case and blanks around the value do not count, so both lines
        // name one target and the redirect is followed.
        addRow("redirect with the same target twice",
               redirect("Location: " + good.toLatin1() + "\r\nlocation:  " + good.toLatin1() + "\r\n"), Ends::Done,
               StatusText::Done, b, length);
        // Trailer fields after a chunked body belong to that response, also
        // when it is a redirect that is followed.
        const QByteArray chunkedPage = "Transfer-Encoding: chunked\r\n\r\n5\r\nmoved\r\n0\r\nX-Sum: 42\r\n\r\n";
        // The trailer line arrives after the redirect's head is closed and before the next status
        // line. It must not be taken for the beginning of the next answer's head.
        addRow("redirect whose chunked body ends with a trailer field",
               "HTTP/1.1 302 Found\r\nLocation: " + good.toLatin1() + "\r\n" + chunkedPage, Ends::Done, StatusText::Done,
               b, length);
        addRow("two redirects with trailer fields",
               "HTTP/1.1 307 Temporary Redirect\r\nLocation: " +
                   server_->addRawAnswer("HTTP/1.1 302 Found\r\nLocation: " + good.toLatin1() + "\r\n" + chunkedPage)
                       .toLatin1() +
                   "\r\n" + chunkedPage,
               Ends::Done, StatusText::Done, b, length);
        // Chopping two bytes leaves the zero chunk's own line in place. The two fields and a new
        // blank line then complete the stream.
        addRow("final answer with trailer fields",
               ok + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked(b).chopped(2) +
                   "X-Sum: 42\r\nX-Other: 1\r\n\r\n",
               Ends::Done, StatusText::Done, b, CellText::UnknownSize);
        // Although the code begins with 3 and a target is given, this is no redirect to follow,
        // and the sound answer behind the target must not be fetched.
        addRow("not modified with a target", "HTTP/1.1 304 Not Modified\r\nLocation: " + good.toLatin1() + "\r\n\r\n",
               Ends::Refused, QStringLiteral("HTTP-Fehler 304 von 127.0.0.1: Der Server sendet keine Datei („nicht geändert“), obwohl "
                              "nicht nach Änderungen gefragt wurde"));

        // Limits on the head: its fields and its bytes, interim heads
        // counted with the head they precede.
        const auto manyFields = [](int count) {
            QByteArray lines;
            for (int i = 0; i < count; ++i)
                lines += "X-F" + QByteArray::number(i) + ": 1\r\n";
            return lines;
        };
        // Each head may hold what the peers take; all heads of a download
        // together (interim answers, redirects) somewhat more.
        const QString tooLarge = QStringLiteral("Antwortkopf zu groß: ");
        const QString allHeads = tooLarge + QStringLiteral("Die Antworten des Servers auf diese Anfrage haben mit "
                                                           "Zwischenantworten und Weiterleitungen zusammen mehr als ");
        // 4998 fields and the two from the common ending make exactly 5000. The status line is not
        // counted, and the next row goes one field over the limit.
        addRow("as many fields as allowed", ok + manyFields(4998) + fields + b, Ends::Done, StatusText::Done, b, length);
        addRow("one field too many", ok + manyFields(4999) + fields + b, Ends::Refused,
               tooLarge + QStringLiteral("Der Server sendet mehr als 5000 Kopfzeilen in einer Antwort"));
        // The two heads hold 600 and 602 fields and are measured separately. Repeating the Link
        // field is allowed.
        addRow("early hints and an answer of 600 fields each",
               "HTTP/1.1 103 Early Hints\r\n" + QByteArray("Link: </style.css>; rel=preload\r\n").repeated(600) +
                   "\r\n" + ok + manyFields(600) + fields + b,
               Ends::Done, StatusText::Done, b, length);
        // Five heads of 4100 fields stay below the limit for one head but add up to 20500. Their
        // field lines take about 240000 bytes, less than the 288 KiB for all heads, so the field
        // count is what stops this download.
        addRow("fields spread over interim heads",
               QByteArray("HTTP/1.1 100 Continue\r\n" + manyFields(4100) + "\r\n").repeated(5) + ok + fields + b,
               Ends::Refused, allHeads + QStringLiteral("20 000 Kopfzeilen"));
        const QByteArray bigField = "X-Big: " + QByteArray(90 * 1024, 'a') + "\r\n";
        // Each of these lines has 92169 bytes. Three make 276507, more than the 262144 bytes of
        // one head but less than the 294912 allowed for all heads, so the message must name the
        // limit for one head.
        addRow("head beyond its bytes", ok + bigField.repeated(3) + fields + b, Ends::Refused,
               tooLarge + QStringLiteral("Der Server sendet mehr als 256 KiB an Kopfzeilen"));
        // Trailer fields count against the limit for one head: 3000 lines of 113 bytes make
        // 339000. The body has already been coming in by then, so the row ends broken off and not
        // refused.
        addRow("trailer fields beyond a head's bytes",
               ok + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked(b).chopped(2) +
                   ("X-Trailer: " + QByteArray(100, 't') + "\r\n").repeated(3000) + "\r\n",
               Ends::BrokenOff, tooLarge + QStringLiteral("Der Server sendet mehr als 256 KiB an Kopfzeilen"), b);
        // These heads have no fields, so only their bytes can add up. At 25 bytes each, 13000 of
        // them make 325000, more than the 294912 bytes that 288 KiB stand for.
        addRow("endless interim answers", QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(13000) + ok + fields + b,
               Ends::Refused, allHeads + QStringLiteral("288 KiB an Kopfzeilen"));

        // A complete answer with nothing in it is an empty file.
        addRow("no content", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", Ends::Done, StatusText::Done,
               {}, CellText::UnknownSize);
        // An answer with status 204 has no body, whatever length it states. The ten digits after
        // the head must not reach the file, and the stated length must not reach the Size cell.
        addRow("no content with a length", "HTTP/1.1 204 No Content\r\n" + lengthField(10) + "\r\n0123456789",
               Ends::Done, StatusText::Done, {}, CellText::UnknownSize);
        addRow("reset content", "HTTP/1.1 205 Reset Content\r\n" + lengthField(0) + "Connection: close\r\n\r\n",
               Ends::Done, StatusText::Done, {}, CellText::UnknownSize);
    }

    void onlyHeadsThatReadOneWayAreTaken() { downloadRow(); }

    // Which redirects a download follows: from https only to https, since
    // anyone on the way can change what comes over plain http.
    void redirectsKeepADownloadSecure_data()
    {
        // This test has its own two columns instead of those of addColumns, since its rows are
        // told apart by the status alone and a file is there beforehand in each of them.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("status");  // how the Status cell begins
        const QByteArray good = "HTTP/1.1 200 OK\r\n" + lengthField(body_.size()) + "Connection: close\r\n\r\n" + body_;
        // Takes a complete address, as these redirects change between the two servers. The page in
        // the redirect's body must not end up in the file.
        const auto redirect = [](const QString &target) {
            return "HTTP/1.1 302 Found\r\nLocation: " + target.toLatin1() + "\r\n" + lengthField(kErrorPage.size()) +
                   "Connection: close\r\n\r\n" + kErrorPage;
        };
        const QString plainGood = server_->url(server_->addRawAnswer(good));
        const QString secureGood = secure_->url(secure_->addRawAnswer(good));
        // The placeholder takes the address that was refused, so each row also checks which hop
        // the message blames.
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
        // The last hop would lead back to https, but the first redirect already leaves it. The
        // message therefore names the plain address in the middle.
        QTest::newRow("https to http to https") << secure_->url(secure_->addRawAnswer(redirect(plainHop)))
                                                << downgrade.arg(plainHop);
        const QString secureHop = secure_->url(secure_->addRawAnswer(redirect(plainGood)));
        // The first redirect stays on https and is followed. The second one is refused, so the
        // check has to cover later hops too.
        QTest::newRow("https to https to http") << secure_->url(secure_->addRawAnswer(redirect(secureHop)))
                                                << downgrade.arg(plainGood);
        // One of a scheme that libcurl does not know is named as the server
        // named it, not as the address that redirected.
        QTest::newRow("https to a scheme no library knows")
            << secure_->url(secure_->addRawAnswer(redirect(QStringLiteral("foo+bar://127.0.0.1/x"))))
            << downgrade.arg(QStringLiteral("foo+bar://127.0.0.1/x"));
        // A target without a scheme keeps https, whatever port it names.
        QString schemeRelative = plainGood;
        // Drops the five characters of "http:", which leaves a target that begins with two slashes
        // and still names the host and port of the plain server.
        schemeRelative.remove(0, 5);
        // The target inherits https but points to the port of the plain server, which does not
        // speak TLS. The failed secure connection shows that https was kept; a step down to http
        // would have shown a different status.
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
        // Has to happen before the download. It gives this window's transfer the certificate of
        // the local TLS server, without which the https rows could not finish.
        qobject_cast<CurlTransfer *>(&w.window->Inet1())->setTrustedCertificates(secure_->certificatePem());
        const RowId row = w.add(url);
        const QString name = w.cell(row, ColName);
        QFile earlier(QDir(dir.path()).filePath(name));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(kEarlier);
        // The file object stays in scope here, so it is closed explicitly to get the text onto the
        // disk before the download starts.
        earlier.close();
        QVERIFY(w.download(row));
        const QString shown = w.cell(row, ColStatus);
        QVERIFY2(shown.startsWith(status), qPrintable(shown));
        // A finished row must hold the target's body and any other row the earlier text. Both also
        // rule out that the page sent along with a redirect was stored.
        QCOMPARE(dir.read(name), shown == StatusText::Done ? body_ : kEarlier);
        QCOMPARE(dir.files(), QStringList{name});
    }
};

// Supplies main and runs the private slots above. The moc output is included after the class
// because the class is defined in this source file and not in a header.
QTEST_MAIN(HostileAnswersTest)
#include "tst_hostile_answers.moc"
