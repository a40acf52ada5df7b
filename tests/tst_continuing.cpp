// Continuing a download that broke off, through the main window with the
// libcurl component: against the tests' server, whose file can change and
// whose answers to a request for the rest take every form a server's may,
// and against nginx. Only a rest of the same file is appended; every other
// answer starts anew and says why; the result is byte for byte the file.
#include "base/memory_bounds.h"
#include "platform/curl/curl_transfer.h"
#include "platform/listview/row_model.h"
#include "support/http_fixture.h"
#include "support/http_window.h"
#include "support/nginx_server.h"
#include "support/patterns.h"
#include "support/proxy_environment.h"
#include "support/range_file.h"
#include "support/tls_fixture.h"
#include "support/unnamed_files.h"
#include "support/work_dir.h"
#include "transfer/status_texts.h"
#include "transfer/transfers.h"
#include "window/row_menu.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using HttpWindowWait::kWaitMs;
using Answer = RangeFile::Answer;
using namespace std::chrono_literals;

namespace {
constexpr qint64 kOverlap = MemoryBounds::kContinuationOverlapBytes;
constexpr qint64 kFileBytes = 300 * 1024;

// How the file changes between the break-off and the continuation.
enum class Change { None, SameValidator, NewValidator };

QByteArray rangeFrom(qint64 start)
{
    return "bytes=" + QByteArray::number(start) + '-';
}

// The Status of the row as its body began, and what Progress showed then.
struct BodyStart {
    QString status;
    QString progress;
};

QAction *continueAction(QMenu &menu)
{
    for (QAction *action : menu.actions())
        if (action->text() == QStringLiteral("Fortsetzen"))
            return action;
    return nullptr;
}
}

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Change)

class ContinuingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpFixture> server_;

    // A download of `file` that breaks off after `bytes` of its body: the row.
    RowId breakOff(HttpWindow &w, RangeFile &file, qint64 bytes)
    {
        file.breakNextAfter(bytes);
        const RowId row = w.add(file.url());
        [&] { QVERIFY(w.download(row)); }();
        return row;
    }

    // Continues the row's download and waits for its end; the Status and
    // Progress as its body began are recorded.
    bool continueDownload(HttpWindow &w, RowId row, std::vector<BodyStart> *starts = nullptr)
    {
        const QMetaObject::Connection watch =
            connect(&w.window->transfers(), &Transfers::bodyStarted, this, [&w, starts](RowId started) {
                if (starts)
                    starts->push_back({w.status(started), w.cell(started, ColProgress)});
            });
        w.window->transfers().ContinueDownload(row);
        const bool ended = w.waitForEnd(row);
        QTest::qWait(HttpWindowWait::kSettleMs);
        disconnect(watch);
        return ended;
    }

private Q_SLOTS:
    void initTestCase()
    {
        reachLoopbackDirectly();
        server_ = std::make_unique<HttpFixture>();
    }
    void cleanupTestCase() { server_.reset(); }

    // A download broken off at some point and continued: what is asked for,
    // what is appended, and when it starts anew instead, saying why. The
    // file is whole and exact at the end in every case.
    void continuedDownloadEndsWithTheWholeFile_data()
    {
        QTest::addColumn<qint64>("breakAt");
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QByteArray>("ifRange");   // what the request for the rest asks with
        QTest::addColumn<QString>("anew");         // empty: the rest is appended; else the reason shown
        QTest::addColumn<bool>("askedAgain");      // the whole file asked for after the answer

        const QByteArray etag = "\"v1\"";
        const QByteArray date = "Mon, 04 Jan 2027 07:00:00 GMT";
        const auto rest = [&](const char *name, qint64 at) {
            QTest::newRow(name) << at << etag << date << Answer::AsAsked << Change::None << etag << QString() << false;
        };
        rest("rest after one byte", 1);
        rest("rest after less than the overlap", kOverlap - 1);
        rest("rest halfway", kFileBytes / 2);
        rest("rest of the last byte", kFileBytes - 1);
        QTest::newRow("Last-Modified only") << kFileBytes / 2 << QByteArray() << date << Answer::AsAsked
                                            << Change::None << date << QString() << false;
        QTest::newRow("a weak ETag asks with Last-Modified")
            << kFileBytes / 2 << QByteArray("W/\"weak\"") << date << Answer::AsAsked << Change::None << date
            << QString() << false;

        const auto anew = [&](const char *name, Answer answer, Change change, const char *reason, bool again) {
            QTest::newRow(name) << kFileBytes / 2 << etag << date << answer << change << etag << QString(reason)
                                << again;
        };
        anew("the server answers with the whole file", Answer::Whole, Change::None,
             "Der Server kann nicht fortsetzen oder die Datei hat sich geändert", false);
        anew("the file changed, and its ETag", Answer::AsAsked, Change::NewValidator,
             "Der Server kann nicht fortsetzen oder die Datei hat sich geändert", false);
        anew("the file changed, its ETag did not", Answer::AsAsked, Change::SameValidator,
             "Die Datei auf dem Server hat sich geändert: das zuletzt Geladene", true);
        anew("416", Answer::NotSatisfiable, Change::None, "Der Server kann den verlangten Teil der Datei nicht liefern",
             true);
        anew("a part that starts elsewhere", Answer::OtherStart, Change::None,
             "Der Server schickt nicht den verlangten Teil der Datei (Content-Range: bytes ", true);
        anew("a part of a file of another length", Answer::OtherTotal, Change::None,
             "Die Datei auf dem Server ist jetzt 307201 Byte lang statt 307200", true);
        anew("a part without a length", Answer::PartWithoutLength, Change::None,
             "Der Server nennt für den Rest keine Länge, so ließe sich nicht prüfen, ob er vollständig ankommt", true);
        anew("a part without the ETag", Answer::NoValidatorInPart, Change::None,
             "Der Server hat den Rest nicht gekennzeichnet (kein ETag)", true);
        anew("a part with another ETag", Answer::OtherEtagInPart, Change::None,
             "Die Datei auf dem Server hat sich geändert (ETag „\"other\"“ statt „\"v1\"“)", true);
    }
    void continuedDownloadEndsWithTheWholeFile()
    {
        QFETCH(qint64, breakAt);
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, lastModified);
        QFETCH(Answer, answer);
        QFETCH(Change, change);
        QFETCH(QByteArray, ifRange);
        QFETCH(QString, anew);
        QFETCH(bool, askedAgain);

        WorkDir dir;
        HttpWindow w;
        RangeFile file(*server_, patternBytes(kFileBytes, 11));
        file.setValidators(etag, lastModified);
        const RowId row = breakOff(w, file, breakAt);
        QVERIFY2(w.status(row).startsWith("Übertragung unvollständig"), qPrintable(w.status(row)));
        QCOMPARE(w.cell(row, ColProgress), QString::number(breakAt));
        QCOMPARE(dir.files(), QStringList());  // nothing of it in the folder
        QCOMPARE(unnamedFileSize(dir.path()), breakAt);  // but kept
        QCOMPARE(w.window->transfers().whyNotContinued(row), std::nullopt);

        if (change != Change::None)
            file.setBytes(patternBytes(kFileBytes, 12));  // as long, other bytes
        if (change == Change::NewValidator)
            file.setValidators("\"v2\"", lastModified);
        file.setAnswer(answer);
        std::vector<BodyStart> starts;
        QVERIFY(continueDownload(w, row, &starts));

        QCOMPARE(w.status(row), StatusText::Done);
        QCOMPARE(dir.files(), QStringList{w.cell(row, ColName)});
        QVERIFY(dir.read(w.cell(row, ColName)) == file.bytes());
        QCOMPARE(w.cell(row, ColProgress), QString::number(kFileBytes));
        QCOMPARE(w.cell(row, ColSize), QString::number(kFileBytes));
        const auto asked = file.asked();
        QCOMPARE(asked.size(), size_t(askedAgain ? 3 : 2));
        QCOMPARE(asked[0], std::pair(QByteArray(), QByteArray()));
        QCOMPARE(asked[1], std::pair(rangeFrom(std::max<qint64>(0, breakAt - kOverlap)), ifRange));
        if (askedAgain)
            QCOMPARE(asked[2], std::pair(QByteArray(), QByteArray()));
        QCOMPARE(starts.size(), size_t(1));
        const QVariant continuedFrom = w.list->rows().index(w.list->Index(row) - 1, ColProgress)
                                           .data(RowModel::ContinuedFromRole);
        if (anew.isEmpty()) {
            QCOMPARE(starts[0].status, StatusText::Receiving);
            QCOMPARE(starts[0].progress, QString::number(breakAt));  // counting on from what is there
            QCOMPARE(continuedFrom.toLongLong(), breakAt);  // which the Progress tool tip tells
        } else {
            QCOMPARE(continuedFrom.toLongLong(), 0);
            QVERIFY2(starts[0].status.startsWith(StatusText::startedAnew(anew)), qPrintable(starts[0].status));
            QCOMPARE(starts[0].progress, QString("0"));
        }
        QTRY_COMPARE(unnamedFileSize(dir.path()), 0);
        QVERIFY(w.window->transfers().whyNotContinued(row).has_value());  // nothing left to continue
        QVERIFY(w.messages->shown.isEmpty());
    }

    // The rest comes over another scheme than the file did (here from an
    // https server that a redirect names, byte for byte the right part of
    // the right file): it is not taken, and the file is asked for whole.
    void aRestOverAnotherSchemeIsNotTaken()
    {
        WorkDir dir;
        HttpWindow w;
        TlsFixture tls;
        static_cast<CurlTransfer &>(w.window->Inet1()).setTrustedCertificates(tls.certificatePem());
        const QByteArray bytes = patternBytes(kFileBytes, 13);
        RangeFile file(*server_, bytes);
        const RowId row = breakOff(w, file, kFileBytes / 2);
        const qint64 start = kFileBytes / 2 - kOverlap;
        file.setRedirectTarget(tls.url(tls.addRawAnswer(
            "HTTP/1.1 206 Partial Content\r\nETag: \"v1\"\r\nLast-Modified: Mon, 04 Jan 2027 07:00:00 GMT\r\n"
            "Content-Range: bytes " + QByteArray::number(start) + '-' + QByteArray::number(kFileBytes - 1) + '/' +
            QByteArray::number(kFileBytes) + "\r\nContent-Length: " + QByteArray::number(kFileBytes - start) +
            "\r\n\r\n" + bytes.mid(start))));
        file.setAnswer(Answer::Redirected);
        std::vector<BodyStart> starts;
        QVERIFY(continueDownload(w, row, &starts));
        QCOMPARE(w.status(row), StatusText::Done);
        QVERIFY(dir.read(w.cell(row, ColName)) == bytes);
        QCOMPARE(starts.size(), size_t(1));
        QCOMPARE(starts[0].status, StatusText::startedAnew("Der Rest käme über https, die Datei kam über http"));
        const auto asked = file.asked();
        QCOMPARE(asked.size(), size_t(3));
        QCOMPARE(asked[2], std::pair(QByteArray(), QByteArray()));  // asked for whole
    }

    // Where continuing cannot work, the item is there but disabled, and its
    // tool tip says why; the row's status is that of its end as before.
    void notOfferedWhereItCannotWork_data()
    {
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<QByteArray>("acceptRanges");
        QTest::addColumn<QString>("why");
        QTest::newRow("no validator") << QByteArray() << QByteArray() << QByteArray("bytes")
                                      << "Der Server hat die Datei nicht gekennzeichnet (weder ETag noch Last-Modified)";
        QTest::newRow("a weak ETag alone") << QByteArray("W/\"weak\"") << QByteArray() << QByteArray("bytes")
                                           << "Der Server hat die Datei nicht gekennzeichnet (weder ETag noch Last-Modified)";
        QTest::newRow("Accept-Ranges: none") << QByteArray("\"v1\"") << QByteArray() << QByteArray("none")
                                             << "Der Server gibt keine Teile dieser Datei heraus (Accept-Ranges: none)";
    }
    void notOfferedWhereItCannotWork()
    {
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, lastModified);
        QFETCH(QByteArray, acceptRanges);
        QFETCH(QString, why);
        WorkDir dir;
        HttpWindow w;
        RangeFile file(*server_, patternBytes(kFileBytes));
        file.setValidators(etag, lastModified);
        file.setAcceptRanges(acceptRanges);
        const RowId row = breakOff(w, file, kFileBytes / 2);
        QVERIFY2(w.status(row).startsWith("Übertragung unvollständig"), qPrintable(w.status(row)));
        const std::optional<QString> refused = w.window->transfers().whyNotContinued(row);
        QVERIFY(refused && refused->startsWith(why));
        const std::unique_ptr<QMenu> menu = w.window->rowMenu().menuFor(row);
        QAction *resume = continueAction(*menu);
        QVERIFY(resume);
        QVERIFY(!resume->isEnabled());
        QCOMPARE(resume->toolTip(), QStringLiteral("Fortsetzen ist nicht möglich: ") + *refused);
        QCOMPARE(dir.files(), QStringList());
        QCOMPARE(unnamedFileSize(dir.path()), 0);  // nothing kept that cannot be used

        // A body without a length cannot be continued either.
        const RowId chunked = w.add(server_->url(server_->addRawAnswer(
            "HTTP/1.1 200 OK\r\nETag: \"c\"\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n")));
        QVERIFY(w.download(chunked));
        QCOMPARE(w.window->transfers().whyNotContinued(chunked),
                 QString("Der Server hat die Länge der Datei nicht genannt"));
    }

    // The item is offered for a row that broke off while no other download
    // runs; otherwise it is there, disabled, and says why. Chosen, it
    // continues the download as the row shows it.
    void theMenuOffersItWhileNothingElseRuns()
    {
        WorkDir dir;
        HttpWindow w;
        RangeFile file(*server_, patternBytes(kFileBytes));
        const RowId never = w.add(file.url() + QStringLiteral("?never"));
        const RowId row = breakOff(w, file, 100000);
        const auto itemOf = [&](RowId of) {
            const std::unique_ptr<QMenu> menu = w.window->rowMenu().menuFor(of);
            const QAction *resume = continueAction(*menu);
            return std::pair(resume && resume->isEnabled(), resume ? resume->toolTip() : QString("no item"));
        };
        QCOMPARE(itemOf(row), std::pair(true, QString("Lädt den Rest der Datei nach: 100 kB von 307 kB sind schon da")));
        QVERIFY(!itemOf(never).first);
        QVERIFY(itemOf(never).second.contains("Es ist nichts aufbewahrt"));

        file.setPace(4096, 20ms);  // long enough to look at the menu meanwhile
        const std::unique_ptr<QMenu> menu = w.window->rowMenu().menuFor(row);
        continueAction(*menu)->trigger();
        QVERIFY(w.list->Checked(row));
        QCOMPARE(itemOf(never), std::pair(false, QString("Fortsetzen ist nicht möglich: Es läuft gerade ein anderer "
                                                         "Download")));
        QCOMPARE(itemOf(row).first, false);
        QVERIFY(w.waitForEnd(row));
        QCOMPARE(w.status(row), StatusText::Done);
        QVERIFY(dir.read(w.cell(row, ColName)) == file.bytes());
    }

    // nginx, which serves ranges of files as they are: a download broken
    // off at several points by the user's untick is continued with the
    // rest, which is appended, and the file is exact.
    void nginxContinuesWhereItBrokeOff()
    {
#if defined(__SANITIZE_THREAD__)
        QSKIP("ThreadSanitizer cannot follow QProcess's start in a process with threads");
#endif
        constexpr qint64 kNginxFile = qint64(4) << 20;
        const NginxServer nginx(qint64(8) << 20);  // half a second a file
        QVERIFY2(nginx.failure().isEmpty(), qPrintable(nginx.failure()));
        WorkDir dir;
        HttpWindow w;
        const QByteArray bytes = patternBytes(kNginxFile, 21);
        const QString url = nginx.addFile(QStringLiteral("big.bin"), bytes);
        const RowId row = w.add(url);
        std::vector<BodyStart> starts;
        // Broken off at about a tenth, half and nine tenths, continued each time.
        for (const qint64 point : {kNginxFile / 10, kNginxFile / 2, kNginxFile * 9 / 10}) {
            QTimer untick;
            connect(&untick, &QTimer::timeout, this, [&] {
                if (w.list->Checked(row) && w.cell(row, ColProgress).toLongLong() >= point) {
                    untick.stop();
                    w.click(row, false);
                }
            });
            untick.start(2);
            if (point == kNginxFile / 10) {
                QVERIFY(w.download(row));
            } else {
                QVERIFY(continueDownload(w, row, &starts));
            }
            QCOMPARE(w.status(row), StatusText::Disconnected);
            QCOMPARE(dir.files(), QStringList());
            QCOMPARE(unnamedFileSize(dir.path()), w.cell(row, ColProgress).toLongLong());
            QVERIFY(w.cell(row, ColProgress).toLongLong() >= point);
        }
        QVERIFY(continueDownload(w, row, &starts));
        QCOMPARE(w.status(row), StatusText::Done);
        QVERIFY(dir.read(w.cell(row, ColName)) == bytes);
        QCOMPARE(w.cell(row, ColProgress), QString::number(kNginxFile));
        QCOMPARE(starts.size(), size_t(3));
        for (const BodyStart &start : starts)
            QCOMPARE(start.status, StatusText::Receiving);  // the rest each time, never anew
    }

    // A write that failed (the file-size limit, as a full disk) breaks the
    // download off with what was written kept; once the cause is gone, the
    // download is continued from there.
    void aWriteErrorThatIsGoneIsContinued()
    {
        WorkDir dir;
        HttpWindow w;
        RangeFile file(*server_, patternBytes(kFileBytes, 3));
        const RowId row = w.add(file.url());
        {
            rlimit saved{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            const rlimit lowered{rlim_t(100 * 1024), saved.rlim_max};
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
            const bool ended = w.download(row);
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
            QVERIFY(ended);
        }
        QVERIFY2(w.status(row).contains("Die Datei ist zu groß"), qPrintable(w.status(row)));
        QCOMPARE(dir.files(), QStringList());
        const qint64 kept = unnamedFileSize(dir.path());
        QVERIFY2(kept > 0 && kept <= 100 * 1024, qPrintable(QString::number(kept)));
        QVERIFY(continueDownload(w, row));
        QCOMPARE(w.status(row), StatusText::Done);
        QVERIFY(dir.read(w.cell(row, ColName)) == file.bytes());
        QCOMPARE(file.asked().back().first, rangeFrom(std::max<qint64>(0, kept - kOverlap)));
    }

    // A continuation that breaks off again keeps what it added, and its
    // report counts the file's bytes as Progress and Size show them, the
    // overlap asked for again not among them; continued once more, the
    // file is whole.
    void aContinuationThatBreaksOffAgainCountsTheWholeFile_data()
    {
        QTest::addColumn<qint64>("sent");  // of the answer's body, the overlap included
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<QString>("counted");  // as the report says it
        QTest::newRow("within the overlap") << qint64(1000) << qint64(150000) << "150 000";
        QTest::newRow("past the overlap") << kOverlap + 30000 << qint64(180000) << "180 000";
    }
    void aContinuationThatBreaksOffAgainCountsTheWholeFile()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, kept);
        QFETCH(QString, counted);
        WorkDir dir;
        HttpWindow w;
        RangeFile file(*server_, patternBytes(kFileBytes, 13));
        const RowId row = breakOff(w, file, 150000);
        file.breakNextAfter(sent);
        QVERIFY(continueDownload(w, row));
        QCOMPARE(w.status(row), QStringLiteral("Übertragung unvollständig: 127.0.0.1 hat die Verbindung nach %1 von "
                                               "307 200 Bytes geschlossen")
                                    .arg(counted));
        QCOMPARE(w.cell(row, ColProgress), QString::number(kept));
        QCOMPARE(unnamedFileSize(dir.path()), kept);
        QCOMPARE(dir.files(), QStringList());
        QVERIFY(continueDownload(w, row));
        QCOMPARE(w.status(row), StatusText::Done);
        QVERIFY(dir.read(w.cell(row, ColName)) == file.bytes());
    }

    // A continuation cancelled midway keeps what it has added; continued
    // again, it asks for the rest from there on.
    void cancelledWhileContinuingThenContinuedAgain()
    {
        WorkDir dir;
        HttpWindow w;
        RangeFile file(*server_, patternBytes(kFileBytes, 5));
        const RowId row = breakOff(w, file, 50000);
        file.setPace(4096, 10ms);
        QTimer untick;
        connect(&untick, &QTimer::timeout, this, [&] {
            if (w.list->Checked(row) && w.cell(row, ColProgress).toLongLong() >= 150000) {
                untick.stop();
                w.click(row, false);
            }
        });
        untick.start(5);
        QVERIFY(continueDownload(w, row));
        QCOMPARE(w.status(row), StatusText::Disconnected);
        const qint64 kept = w.cell(row, ColProgress).toLongLong();
        QVERIFY2(kept >= 150000 && kept < kFileBytes, qPrintable(QString::number(kept)));
        QCOMPARE(dir.files(), QStringList());
        QCOMPARE(unnamedFileSize(dir.path()), kept);

        file.setPace(0, 0ms);
        QVERIFY(continueDownload(w, row));
        QCOMPARE(w.status(row), StatusText::Done);
        QVERIFY(dir.read(w.cell(row, ColName)) == file.bytes());
        const auto asked = file.asked();
        QCOMPARE(asked.size(), size_t(3));
        QCOMPARE(asked[2].first, rangeFrom(kept - kOverlap));
    }

    // A file that had the name stays as it was until the continued download
    // is whole, through the break-off and while the rest arrives.
    void anExistingFileIsKeptUntilTheContinuedDownloadIsWhole()
    {
        WorkDir dir;
        HttpWindow w;
        RangeFile file(*server_, patternBytes(kFileBytes, 7));
        const RowId probe = w.add(file.url());
        const QString name = w.cell(probe, ColName);
        w.list->Remove(w.list->Index(probe));
        QFile old(dir.path() + "/" + name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the file the user had");
        old.close();

        const RowId row = breakOff(w, file, 120000);
        QCOMPARE(dir.read(name), QByteArray("the file the user had"));
        file.setPace(8192, 10ms);
        bool sawOldWhileArriving = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (w.list->Checked(row) && w.cell(row, ColProgress).toLongLong() > 200000)
                sawOldWhileArriving = dir.read(name) == "the file the user had" && dir.files() == QStringList{name};
        });
        look.start(5);
        QVERIFY(continueDownload(w, row));
        QVERIFY(sawOldWhileArriving);
        QCOMPARE(w.status(row), StatusText::Done);
        QVERIFY(dir.read(name) == file.bytes());
        QCOMPARE(dir.files(), QStringList{name});
    }

    // What a row kept goes when the row goes or is ticked again, which
    // starts anew; and a break-off before any of the body keeps nothing.
    void whatIsKeptGoesWithTheRow()
    {
        WorkDir dir;
        HttpWindow w;
        RangeFile file(*server_, patternBytes(kFileBytes, 9));
        const RowId ticked = breakOff(w, file, 1000);
        QCOMPARE(unnamedFileSize(dir.path()), 1000);
        QVERIFY(w.download(ticked));  // ticked again: the whole file anew
        QCOMPARE(w.status(ticked), StatusText::Done);
        QVERIFY(dir.read(w.cell(ticked, ColName)) == file.bytes());
        QCOMPARE(file.asked().back(), std::pair(QByteArray(), QByteArray()));
        QTRY_COMPARE(unnamedFileSize(dir.path()), 0);

        const RowId removed = breakOff(w, file, 2000);
        QCOMPARE(unnamedFileSize(dir.path()), 2000);
        w.list->SetSelected(removed, true);
        w.window->listHandlers().delClicked();
        QTRY_COMPARE(unnamedFileSize(dir.path()), 0);

        // Beyond the bodies that are kept at most, the oldest goes, and its
        // row says so rather than that nothing had arrived.
        std::vector<std::unique_ptr<RangeFile>> files;
        std::vector<RowId> rows;
        for (int i = 0; i <= MemoryBounds::kKeptBodies; ++i) {
            files.push_back(std::make_unique<RangeFile>(*server_, patternBytes(kFileBytes, i)));
            rows.push_back(breakOff(w, *files.back(), 1000));
        }
        QCOMPARE(w.window->transfers().whyNotContinued(rows.front()).value_or(QString()),
                 QStringLiteral("Was angekommen war, ist verworfen, da höchstens die %1 zuletzt abgebrochenen Downloads "
                                "aufbewahrt werden")
                     .arg(MemoryBounds::kKeptBodies));
        QCOMPARE(w.window->transfers().whyNotContinued(rows.back()), std::nullopt);
        QVERIFY(w.download(rows.front()));  // ticked again: whole, and nothing to continue for a reason of its own
        QVERIFY(w.window->transfers().whyNotContinued(rows.front())->startsWith("Es ist nichts aufbewahrt"));

        const RowId notFound = w.add(server_->url(HttpFixture::Serve::NotFound));
        QVERIFY(w.download(notFound));
        QVERIFY(w.window->transfers().whyNotContinued(notFound)->startsWith("Es ist nichts aufbewahrt"));
    }
};

QTEST_MAIN(ContinuingTest)
#include "tst_continuing.moc"
