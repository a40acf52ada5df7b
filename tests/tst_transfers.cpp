// The download logic against a scripted transfer component, on an in-memory
// list; on the real window where the list control or the window takes part.
#include "support/logic_fixture.h"
#include "support/patterns.h"
#include "support/window_fixture.h"
#include "support/work_dir.h"

#include <QtTest>

namespace {
// Three rows sorted by URL: a/..., b/..., c/...
void addThreeRows(ListHandlers &handlers)
{
    handlers.AddDownload("http://a/dl/first.bin");
    handlers.AddDownload("http://b/dl/second.bin");
    handlers.AddDownload("http://c/dl/third.bin");
}
}

class TransfersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tickStartsTheRequestWithTheMarkerAlreadySet()
    {
        LogicFixture f;
        addThreeRows(f.handlers);
        const QStringList before = f.texts(3);
        f.click(3, true);
        QCOMPARE(f.inet.Tag(), QString("3"));
        QCOMPARE(f.inet.requests.size(), size_t(1));
        QCOMPARE(f.inet.requests[0].url, QString("http://c/dl/third.bin"));
        QCOMPARE(f.inet.requests[0].operation, QString("GET"));
        QCOMPARE(f.inet.requests[0].tagAtExecute, QString("3"));
        QVERIFY(f.list.Checked(f.row(3)));
        QCOMPARE(f.texts(3), before);
    }

    // A keyboard user ticks and unticks the current row with Space, from
    // whichever of its cells was clicked; each press is one change of the
    // check box, handled as a click on it is.
    void spaceTicksTheCurrentRowFromAnyCell_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("URL") << int(ColURL);
        QTest::newRow("Name") << int(ColName);
        QTest::newRow("Status") << int(ColStatus);
    }
    void spaceTicksTheCurrentRowFromAnyCell()
    {
        QFETCH(int, column);
        WindowFixture f;
        addThreeRows(f.handlers());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QSignalSpy checks(f.list, &ListView::ItemCheck);
        const QRect cell = f.list->visualRect(f.list->rows().index(1, column));
        QVERIFY(f.list->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.list->currentIndex().column(), column);
        QCOMPARE(checks.count(), 0);

        QTest::keyClick(f.list, Qt::Key_Space);
        QCOMPARE(checks.count(), 1);
        QVERIFY(f.list->Checked(f.row(2)));
        QCOMPARE(f.inet->requests.size(), size_t(1));
        QCOMPARE(f.inet->requests[0].url, QString("http://b/dl/second.bin"));
        QVERIFY(!f.list->Checked(f.row(1)) && !f.list->Checked(f.row(3)));

        QTest::keyClick(f.list, Qt::Key_Space);
        QCOMPARE(checks.count(), 2);
        QCOMPARE(f.inet->cancels, 1);
        QTRY_VERIFY(f.inet->Tag().isEmpty());
        QVERIFY(!f.list->Checked(f.row(2)));
        QCOMPARE(f.inet->requests.size(), size_t(1));
    }

    // Ctrl+Space selects and deselects the current row, as in the desktop's
    // lists, and ticks nothing; Space still ticks.
    void ctrlSpaceTogglesTheSelectionWithoutTicking()
    {
        WindowFixture f;
        addThreeRows(f.handlers());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QSignalSpy checks(f.list, &ListView::ItemCheck);
        f.list->setFocus();
        f.list->SetSelectedItem(f.row(1));
        QTest::keyClick(f.list, Qt::Key_Down, Qt::ControlModifier);  // moves the current row only
        QCOMPARE(f.list->SelectedItem(), f.row(2));
        QVERIFY(!f.list->Selected(f.row(2)));

        QTest::keyClick(f.list, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(f.list->Selected(f.row(2)));
        QTest::keyClick(f.list, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(f.list, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(f.list->Selected(f.row(2)) && f.list->Selected(f.row(3)));
        QTest::keyClick(f.list, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(f.list->Selected(f.row(2)) && !f.list->Selected(f.row(3)));
        QCOMPARE(checks.count(), 0);
        QVERIFY(f.inet->requests.empty());
        for (int position = 1; position <= 3; ++position)
            QVERIFY(!f.list->Checked(f.row(position)));

        QTest::keyClick(f.list, Qt::Key_Space);
        QCOMPARE(checks.count(), 1);
        QVERIFY(f.list->Checked(f.row(3)));
    }

    // Only a change of a check box counts as the user's: a write of the state
    // the box already has reports nothing. Taken for a tick, it would be
    // refused as a second transfer, and the refusal would untick the row
    // being downloaded.
    void rewritingACheckStateThatIsAlreadySetReportsNothing()
    {
        WindowFixture f;
        addThreeRows(f.handlers());
        f.click(2, true);
        QSignalSpy checks(f.list, &ListView::ItemCheck);
        f.click(2, true);
        f.click(1, false);
        QVERIFY(f.list->Checked(f.row(2)));
        QVERIFY(!f.list->Checked(f.row(1)));
        QCOMPARE(f.inet->Tag(), QString("2"));
        QCOMPARE(f.inet->requests.size(), size_t(1));
        QCOMPARE(f.inet->cancels, 0);
        QCOMPARE(checks.count(), 0);
    }

    void ticksWhileBusyAreRefusedSilently()
    {
        LogicFixture f;
        addThreeRows(f.handlers);
        f.click(1, true);
        const QStringList before = f.texts(2);
        f.click(2, true);
        QVERIFY(!f.list.Checked(f.row(2)));
        QCOMPARE(f.texts(2), before);
        QCOMPARE(f.inet.Tag(), QString("1"));
        QCOMPARE(f.inet.requests.size(), size_t(1));
        QVERIFY(f.messages.shown.isEmpty());
    }

    void untickingAnotherRowOrWhileIdleDoesNothing()
    {
        LogicFixture f;
        addThreeRows(f.handlers);
        f.click(2, false);
        QCOMPARE(f.inet.cancels, 0);
        f.click(1, true);
        f.click(2, false);
        QCOMPARE(f.inet.cancels, 0);
        QCOMPARE(f.inet.Tag(), QString("1"));
    }

    void untickCancelsAndTheEndReportFreesTheSlot()
    {
        LogicFixture f;
        addThreeRows(f.handlers);
        f.click(2, true);
        f.inet.report(icConnecting);
        f.click(2, false);
        QCOMPARE(f.inet.cancels, 1);
        QCOMPARE(f.inet.Tag(), QString("2"));  // under way until the end report
        QCOMPARE(f.cell(2, ColStatus), QString("Verbindung wird aufgebaut"));
        f.click(2, true);  // refused, also for the same row
        f.click(3, true);
        QVERIFY(!f.list.Checked(f.row(2)) && !f.list.Checked(f.row(3)));
        QCOMPARE(f.inet.requests.size(), size_t(1));

        QTRY_COMPARE(f.cell(2, ColStatus), QString("Abgebrochen"));
        QCOMPARE(f.inet.Tag(), QString());
        QVERIFY(!f.list.Checked(f.row(2)));
        f.click(2, true);
        QCOMPARE(f.inet.requests.size(), size_t(2));
    }

    void statesWriteTheirTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("status");  // "Wartet" where the state leaves it
        QTest::newRow("0 none") << 0 << "<keiner>";
        QTest::newRow("1 resolving") << 1 << "Name wird aufgelöst";
        QTest::newRow("2 resolved: unchanged") << 2 << "Wartet";
        QTest::newRow("3 connecting") << 3 << "Verbindung wird aufgebaut";
        QTest::newRow("4 connected") << 4 << "Verbindung ist aufgebaut";
        QTest::newRow("5 requesting") << 5 << "Sendeanforderung wird verschickt";
        QTest::newRow("6 request sent") << 6 << "Sendeanforderung verschickt";
        QTest::newRow("7 receiving: unchanged") << 7 << "Wartet";
        QTest::newRow("8 received: unchanged") << 8 << "Wartet";
        QTest::newRow("9 disconnecting") << 9 << "Verbindung wird abgebaut";
        QTest::newRow("13 unknown: unchanged") << 13 << "Wartet";
        QTest::newRow("-1 unknown: unchanged") << -1 << "Wartet";
    }
    void statesWriteTheirTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, status);
        LogicFixture f;
        addThreeRows(f.handlers);
        f.click(2, true);
        const QStringList before = f.texts(2);
        f.inet.report(state);
        QStringList expected = before;
        expected[ColStatus] = status;
        QCOMPARE(f.texts(2), expected);
        QCOMPARE(f.texts(1)[ColStatus], QString("Wartet"));
        QCOMPARE(f.inet.Tag(), QString("2"));
        QVERIFY(f.list.Checked(f.row(2)));
    }

    void reportsWhileIdleAreIgnored()
    {
        LogicFixture f;
        addThreeRows(f.handlers);
        for (int state : {1, 3, 9, 10, 11, 12}) {
            f.inet.report(state);
            for (int position = 1; position <= 3; ++position)
                QCOMPARE(f.cell(position, ColStatus), QString("Wartet"));
        }
        QCOMPARE(f.inet.chunkRequests, 0);
        QCOMPARE(f.inet.cancels, 0);
    }

    void errorReportEndsTheTransferWithItsText()
    {
        LogicFixture f;
        addThreeRows(f.handlers);
        f.click(1, true);
        f.inet.responseInfo = "Verbindung abgelehnt: port 9";
        f.inet.report(icError);
        QCOMPARE(f.cell(1, ColStatus), QString("Verbindung abgelehnt: port 9"));
        QCOMPARE(f.inet.Tag(), QString());
        QVERIFY(!f.list.Checked(f.row(1)));
        QCOMPARE(f.cell(1, ColSize), QString("<unbekannt>"));
    }

    void receivingWritesTheFileAndCounts()
    {
        WorkDir dir;
        LogicFixture f;
        addThreeRows(f.handlers);
        const QByteArray body = patternBytes(5000);
        f.inet.setBody(body, 700);  // pieces smaller than a chunk stay in order
        f.inet.headers["Content-Length"] = "5000";
        QStringList progressSeen;
        f.inet.onChunkRequest = [&](int) { progressSeen << f.cell(2, ColProgress); };
        f.click(2, true);
        f.inet.report(icResponseCompleted);

        QCOMPARE(dir.read("dl_second.bin"), body);
        QCOMPARE(dir.files(), QStringList{"dl_second.bin"});
        QStringList texts = f.texts(2);
        const QString rate = texts.takeLast();
        QCOMPARE(texts, (QStringList{"http://b/dl/second.bin", "dl_second.bin", "5000", "Fertig", "5000", "0"}));
        QVERIFY2(rate.toLongLong() > 0, qPrintable(rate));  // the average rate, bytes per second
        QVERIFY(f.list.Ghosted(f.row(2)));
        QVERIFY(!f.list.Ghosted(f.row(1)));
        QVERIFY(!f.list.Checked(f.row(2)));
        QCOMPARE(f.inet.Tag(), QString());
        QVERIFY(!f.transfers.outputFileOpen());
        QCOMPARE(progressSeen.first(), QString("0"));
        QVERIFY(progressSeen.contains("700"));  // counted after every chunk
        f.inet.report(icDisconnected);  // a late report is ignored
        QCOMPARE(f.cell(2, ColStatus), QString("Fertig"));
    }

    // Between the body's last chunk and "Fertig" the window's events get no
    // turn while the writer is quicker than they may wait (here, an hour):
    // the row's end is painted once, not once more for its start.
    void theEndIsWrittenWithoutATurnOfTheEventLoop()
    {
        WorkDir dir;
        LogicFixture f;
        f.transfers.yield().setInterval(std::chrono::hours(1));
        f.handlers.AddDownload("http://host/d/file.bin");
        const QByteArray body = patternBytes(64 * 1024);
        f.inet.setBody(body);
        std::optional<QString> statusAtTurn;
        f.inet.onChunkRequest = [&](int n) {
            if (n == 1)
                QMetaObject::invokeMethod(
                    &f.transfers, [&] { statusAtTurn = f.cell(1, ColStatus); }, Qt::QueuedConnection);
        };
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));
        QCOMPARE(statusAtTurn, std::nullopt);
        QCOMPARE(dir.read("d_file.bin"), body);
        QTRY_COMPARE(statusAtTurn, std::optional<QString>("Fertig"));
    }

    // The receive loop remembers the number behind the Progress text it
    // wrote; a text that someone else wrote meanwhile (here, between two
    // chunks) is read anew, whatever it holds.
    void progressWrittenMidDownloadIsCountedOn_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("final");
        QTest::newRow("another number") << "100000" << "102048";
        QTest::newRow("leading zeros") << "000100" << "2148";
        QTest::newRow("a fraction") << "10.5" << "2059";
        QTest::newRow("19 digits") << "1000000000000000000" << "1000000000000002048";
    }
    void progressWrittenMidDownloadIsCountedOn()
    {
        QFETCH(QString, written);
        QFETCH(QString, final);
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        f.inet.setBody(patternBytes(4096));
        f.inet.onChunkRequest = [&](int n) {
            if (n == 3)  // two chunks counted, two to come
                f.list.SetSubItem(f.row(1), ColProgress, QString(written.constData(), written.size()));
        };
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));
        QCOMPARE(f.cell(1, ColProgress), final);
    }

    // The receive loop writes each new Progress text into the storage of one
    // it wrote before; a text that someone still holds (a view painting, a
    // screen reader's question) keeps what it said.
    void progressTextsHeldElsewhereStayAsTheyWere()
    {
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        f.inet.setBody(patternBytes(8 * 1024));
        std::vector<QString> held, asRead;
        f.inet.onChunkRequest = [&](int) {
            held.push_back(f.cell(1, ColProgress));
            asRead.emplace_back(held.back().constData(), held.back().size());  // a copy of its own
        };
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColProgress), QString("8192"));
        QCOMPARE(held.size(), size_t(9));
        QCOMPARE(held, asRead);
        QCOMPARE(asRead[4], QString("4096"));
    }

    // The count goes on in place while the list hands back the very text
    // that the loop wrote: of a body of many chunks, shown in the window,
    // only the "0" at its start is read as a number. Were the texts copied on
    // the way, every chunk's would be read anew.
    void progressIsCountedOnInPlaceInTheWindowsList()
    {
        WorkDir dir;
        WindowFixture f;
        f.handlers().AddDownload("http://host/d/file.bin");
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        for (int download = 1; download <= 2; ++download) {
            f.inet->setBody(patternBytes(300 * 1024));
            f.click(1, true);
            f.inet->report(icResponseCompleted);
            QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));
            QCOMPARE(f.cell(1, ColProgress), QString("307200"));
            QCOMPARE(f.transfers().progressTextsRead(), download);
        }
    }

    // Those who tell the user of a download beyond its row (the desktop, a
    // screen reader) hear when its body begins, how far it is, and how it
    // ended, with the row's own final text.
    void aDownloadTellsItsBeginningProgressAndEnd_data()
    {
        QTest::addColumn<int>("failChunkAt");  // 0: the body arrives whole
        QTest::addColumn<int>("endReport");    // what answers the cancel
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("status");
        QTest::newRow("whole") << 0 << 0 << true << "Fertig";
        QTest::newRow("broken off, then disconnected") << 3 << int(icDisconnected) << false << "Abgebrochen";
        QTest::newRow("broken off, then an error") << 3 << int(icError) << false << "Fehler 500";
    }
    void aDownloadTellsItsBeginningProgressAndEnd()
    {
        QFETCH(int, failChunkAt);
        QFETCH(int, endReport);
        QFETCH(bool, done);
        QFETCH(QString, status);
        WorkDir dir;
        LogicFixture f;
        addThreeRows(f.handlers);
        f.inet.setBody(patternBytes(5000), 1024);
        f.inet.headers["Content-Length"] = "5000";
        f.inet.failChunkAt = failChunkAt;
        f.inet.responseInfo = status;
        f.inet.answerCancelWith = endReport;
        QSignalSpy started(&f.transfers, &Transfers::bodyStarted);
        QSignalSpy progressed(&f.transfers, &Transfers::bodyProgressed);
        QSignalSpy ended(&f.transfers, &Transfers::transferEnded);
        f.click(2, true);
        f.inet.report(icResponseCompleted);

        QCOMPARE(started.count(), 1);
        QCOMPARE(started[0][0].value<RowId>(), f.row(2));
        QCOMPARE(started[0][1].value<qint64>(), qint64(5000));
        if (done) {
            QVERIFY(!progressed.isEmpty());
            QCOMPARE(progressed.last()[1].value<qint64>(), qint64(5000));
        }
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended[0][0].value<RowId>(), f.row(2));
        QCOMPARE(ended[0][1].toBool(), done);
        QCOMPARE(ended[0][2].toString(), f.cell(2, ColStatus));
        QCOMPARE(f.cell(2, ColStatus), status);
    }

    void announcedLength_data()
    {
        QTest::addColumn<QString>("header");  // "-" for no header at all
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("received");
        QTest::newRow("length shown") << "3" << "3" << true;
        QTest::newRow("zero shows unknown") << "0" << "<unbekannt>" << true;
        QTest::newRow("no header shows unknown") << "-" << "<unbekannt>" << true;
        QTest::newRow("over 2 GiB") << "5000000000" << "5000000000" << true;
        QTest::newRow("empty is refused") << "" << "alt" << false;
        QTest::newRow("not a number is refused") << "12abc" << "alt" << false;
        QTest::newRow("beyond 64 bits is refused") << "99999999999999999999" << "alt" << false;
    }
    void announcedLength()
    {
        QFETCH(QString, header);
        QFETCH(QString, size);
        QFETCH(bool, received);
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        f.list.SetSubItem(f.row(1), ColSize, "alt");
        if (header != "-")
            f.inet.headers["content-length"] = header;
        f.inet.setBody("abc");
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColSize), size);
        if (received) {
            QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));
            QCOMPARE(dir.read("d_file.bin"), QByteArray("abc"));
        } else {
            QCOMPARE(f.cell(1, ColStatus), QString("Fehler bei Empfang"));
            QVERIFY(dir.files().isEmpty());  // refused before the file is opened
            QCOMPARE(f.inet.cancels, 1);
            QTRY_VERIFY(f.inet.Tag().isEmpty());
            QVERIFY(f.cell(1, ColStatus).startsWith("Fehler bei Empfang: Ungültige Längenangabe"));
        }
        QVERIFY(!f.list.Checked(f.row(1)));
    }

    void emptyBodyCreatesAnEmptyFile()
    {
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/empty.txt");
        f.list.SetSubItem(f.row(1), ColProgress, "17");
        QFile old(dir.path() + "/d_empty.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older and longer content");
        old.close();
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));
        QCOMPARE(f.cell(1, ColProgress), QString("0"));
        QVERIFY(dir.exists("d_empty.txt"));
        QCOMPARE(dir.read("d_empty.txt"), QByteArray());
    }

    void secondDownloadCountsAfreshAndTheNameIsReadAtTheStartOfTheBody()
    {
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        f.inet.setBody(patternBytes(2000));
        f.inet.headers["Content-Length"] = "2000";
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColProgress), QString("2000"));

        f.list.SetSubItem(f.row(1), ColName, "renamed.bin");
        f.inet.setBody(patternBytes(300, 1));
        f.inet.headers["Content-Length"] = "300";
        f.click(1, true);
        QCOMPARE(f.inet.requests.size(), size_t(2));
        QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));  // kept until a report comes
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColProgress), QString("300"));
        QCOMPARE(f.cell(1, ColSize), QString("300"));
        QCOMPARE(dir.read("renamed.bin"), patternBytes(300, 1));
        QCOMPARE(dir.read("d_file.bin"), patternBytes(2000));
    }

    void brokenBodyEndsWithTheComponentsReport()
    {
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        const QByteArray body = patternBytes(4096);
        f.inet.setBody(body);
        f.inet.failChunkAt = 3;
        f.inet.answerCancelWith = icError;
        f.inet.responseInfo = "Übertragung unvollständig: 2048 von 4096 Bytes";
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColStatus), QString("Fehler bei Empfang"));
        QVERIFY(!f.list.Checked(f.row(1)));
        QCOMPARE(f.inet.cancels, 1);
        QTRY_VERIFY(f.inet.Tag().isEmpty());
        QCOMPARE(f.cell(1, ColStatus), f.inet.responseInfo);
        QCOMPARE(dir.files(), QStringList());  // nothing of a body that is not whole
        QCOMPARE(f.cell(1, ColProgress), QString("2048"));
        QVERIFY(!f.transfers.outputFileOpen());
    }

    // `Progress` counts the body being received, as `Size` is its size: a row
    // ticked again after a cancel or a break-off starts from nothing, and
    // ends with as many bytes as its file holds.
    void aRowTickedAgainCountsItsNewBodyFromNothing_data()
    {
        QTest::addColumn<QString>("firstEnd");
        QTest::newRow("after a break-off") << "broken";
        QTest::newRow("after a cancel") << "cancelled";
    }
    void aRowTickedAgainCountsItsNewBodyFromNothing()
    {
        QFETCH(QString, firstEnd);
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        f.inet.setBody(patternBytes(4096));
        f.inet.headers["Content-Length"] = "4096";
        if (firstEnd == "broken") {
            f.inet.failChunkAt = 3;
        } else {
            f.inet.onChunkRequest = [&](int chunk) {
                if (chunk == 3)
                    f.click(1, false);
            };
        }
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QTRY_VERIFY(f.inet.Tag().isEmpty());
        QCOMPARE(f.cell(1, ColProgress), QString("2048"));

        f.inet.failChunkAt = 0;
        f.inet.onChunkRequest = nullptr;
        const QByteArray body = patternBytes(4096, 2);
        f.inet.setBody(body);
        QStringList seen;
        f.inet.onChunkRequest = [&](int) { seen << f.cell(1, ColProgress); };
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));
        QCOMPARE(seen.value(0), QString("0"));  // at the new body's first chunk
        QCOMPARE(f.cell(1, ColProgress), QString("4096"));
        QCOMPARE(f.cell(1, ColSize), QString("4096"));
        QCOMPARE(dir.read("d_file.bin"), body);
    }

    // The CPS cell: nothing before a body begins, bytes per second while it
    // arrives and after it is whole; nothing for a request that fails.
    void rateIsShownForABodyOnly_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("rateAfter");
        QTest::newRow("whole: the average") << "whole" << true;
        QTest::newRow("broken off: none") << "broken" << false;
        QTest::newRow("failed before a body: none") << "error" << false;
        QTest::newRow("cancelled before a body: none") << "cancelled" << false;
    }
    void rateIsShownForABodyOnly()
    {
        QFETCH(QString, end);
        QFETCH(bool, rateAfter);
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        QCOMPARE(f.cell(1, ColCPS), QString());
        f.list.SetSubItem(f.row(1), ColCPS, "123456");  // what an earlier download left
        f.inet.setBody(patternBytes(4096));
        f.inet.headers["Content-Length"] = "4096";
        f.inet.failChunkAt = end == "broken" ? 3 : 0;
        f.inet.answerCancelWith = icError;
        f.inet.responseInfo = "Fehler 404";
        f.click(1, true);
        QCOMPARE(f.cell(1, ColCPS), QString());  // before the body begins
        f.inet.report(icConnected);
        QCOMPARE(f.cell(1, ColCPS), QString());
        if (end == "error")
            f.inet.report(icError);
        else if (end == "cancelled")
            f.click(1, false);
        else
            f.inet.report(icResponseCompleted);
        QTRY_VERIFY(f.inet.Tag().isEmpty());
        const QString rate = f.cell(1, ColCPS);
        if (rateAfter)
            QVERIFY2(rate.toLongLong() > 0 && rate == QString::number(rate.toLongLong()), qPrintable(rate));
        else
            QCOMPARE(rate, QString());
    }

    // While a body arrives the CPS cell holds the rate it arrives at, renewed
    // a few times a second and never per chunk. The body here comes at
    // about 10 kB/s; what is shown may be lower on a busy machine, never
    // more than what has arrived allows.
    void rateIsRenewedWhileTheBodyArrives()
    {
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        f.inet.setBody(patternBytes(20000), 1000);
        QElapsedTimer sinceBody;
        QStringList shown;
        int writes = 0;
        f.list.onSetSubItem = [&](RowId, int column) {
            if (column == ColCPS)
                ++writes;
        };
        f.inet.onChunkRequest = [&](int chunk) {
            if (chunk == 1)
                sinceBody.start();
            QTest::qWait(100);  // the component waits for the body, running events
            const QString rate = f.cell(1, ColCPS);
            if (!rate.isEmpty() && !shown.contains(rate)) {
                shown << rate;
                // A kilobyte per 100 ms at most.
                QVERIFY2(rate.toDouble() > 0 && rate.toDouble() <= 10000 * 1.2, qPrintable(rate));
            }
        };
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));
        QVERIFY2(shown.size() >= 2, qPrintable(shown.join(' ')));
        QVERIFY2(writes <= 2 + sinceBody.elapsed() / RateCell::kInterval.count() + 1, qPrintable(QString::number(writes)));
        const double average = f.cell(1, ColCPS).toDouble();
        const double measured = 20000.0 / (double(sinceBody.elapsed()) / 1000.0);
        QVERIFY2(average > measured * 0.7 && average < measured * 1.3, qPrintable(f.cell(1, ColCPS)));
    }

    void localFailuresNameTheirCause_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("cause");
        QTest::newRow("empty name") << "" << "0" << "Es ist kein Dateiname angegeben";
        QTest::newRow("name is a folder") << "sub" << "0" << "Datei „sub“: Der Name bezeichnet einen Ordner";
        // Written while the body arrives: at its beginning the count is new.
        QTest::newRow("progress made no number") << "ok.bin" << "viel" << "Der Fortschritt „viel“ ist keine Zahl";
    }
    void localFailuresNameTheirCause()
    {
        QFETCH(QString, name);
        QFETCH(QString, progress);
        QFETCH(QString, cause);
        WorkDir dir;
        QDir(dir.path()).mkdir("sub");
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        f.list.SetSubItem(f.row(1), ColName, name);
        f.inet.onChunkRequest = [&](int) { f.list.SetSubItem(f.row(1), ColProgress, progress); };
        f.inet.setBody("abc");
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColStatus), QString("Fehler bei Empfang"));
        QTRY_VERIFY(f.inet.Tag().isEmpty());
        QCOMPARE(f.cell(1, ColStatus), "Fehler bei Empfang: " + cause);
        QVERIFY(!f.transfers.outputFileOpen());
        QVERIFY(f.messages.shown.isEmpty());
    }

    void endReportedWhileYieldingEndsWithAReceiveError()
    {
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://host/d/file.bin");
        f.inet.setBody(patternBytes(4096));
        f.inet.onChunkRequest = [&](int n) {
            if (n == 2)
                f.inet.reportLater(icDisconnected);
        };
        f.click(1, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.cell(1, ColStatus), QString("Fehler bei Empfang"));
        QCOMPARE(f.inet.Tag(), QString());
        QVERIFY(!f.list.Checked(f.row(1)));
        QVERIFY(!f.transfers.outputFileOpen());
        QCOMPARE(dir.files(), QStringList());  // nothing of a body that is not whole
        f.click(1, true);  // the slot is free
        QCOMPARE(f.inet.requests.size(), size_t(2));
    }

    // During one yield of the old loop its transfer ends, a new one starts
    // and gets as far as an open file (its first GetChunk fails, and its
    // cancel is still unanswered): the old chunk must not land in that file,
    // nor the old loop's failure become the new transfer's.
    void newTransferStartedWhileYieldingIsNotTouchedByTheOldLoop()
    {
        WorkDir dir;
        LogicFixture f;
        f.handlers.AddDownload("http://a/d/old.bin");
        f.handlers.AddDownload("http://b/d/new.bin");
        f.inet.setBody(patternBytes(4096));
        f.inet.onChunkRequest = [&](int n) {
            if (n != 2)
                return;
            f.inet.reportLater(icDisconnected);
            QMetaObject::invokeMethod(&f.transfers, [&] { f.click(2, true); }, Qt::QueuedConnection);
            f.inet.reportLater(icResponseCompleted);
            f.inet.failChunkAt = 3;
            f.inet.answerCancelWith = -1;
        };
        f.click(1, true);
        f.inet.report(icResponseCompleted);

        QCOMPARE(f.cell(1, ColStatus), QString("Fehler bei Empfang"));
        QCOMPARE(f.inet.requests.size(), size_t(2));
        QCOMPARE(f.inet.Tag(), QString("2"));
        QCOMPARE(f.inet.cancels, 1);  // the new transfer's own error path
        QVERIFY(f.transfers.outputFileOpen());
        f.inet.report(icDisconnected);  // answers the new transfer's cancel
        QCOMPARE(dir.files(), QStringList());  // nothing of a body that is not whole
        QCOMPARE(f.cell(2, ColStatus), QString("Abgebrochen"));
        QCOMPARE(f.cell(2, ColProgress), QString("0"));
        QCOMPARE(f.cell(1, ColProgress), QString("1024"));
        QVERIFY(f.inet.Tag().isEmpty());
    }

    void closingTheWindowStopsTheReceiveLoop()
    {
        WorkDir dir;
        WindowFixture f;
        f.handlers().AddDownload("http://host/d/file.bin");
        f.inet->setBody(patternBytes(8192));
        f.inet->onChunkRequest = [&](int n) {
            if (n == 3)
                QMetaObject::invokeMethod(f.window.get(), [&] { f.window->close(); }, Qt::QueuedConnection);
        };
        f.window->show();
        f.click(1, true);
        f.inet->report(icResponseCompleted);
        QCOMPARE(f.inet->chunkRequests, 3);
        QVERIFY(!f.transfers().outputFileOpen());
        QCOMPARE(dir.files(), QStringList());  // nothing of a body that is not whole
    }
};

QTEST_MAIN(TransfersTest)
#include "tst_transfers.moc"
