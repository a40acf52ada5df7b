// The running transfer stays with its row while rows are added, removed and
// reordered, against a scripted transfer component on an in-memory list.
#include "support/patterns.h"
#include "support/logic_fixture.h"
#include "support/work_dir.h"

#include <QtTest>

namespace {
// Only the host differs between these URLs, so one-letter hosts put the rows in alphabetical order
// and let positionOf find each of them again.
void addRows(LogicFixture &f, const QStringList &hosts)
{
    for (const QString &host : hosts)
        f.handlers.AddDownload(QStringLiteral("http://%1/d/file.bin").arg(host));
}

// Positions count from 1, so 0 is free to mean that no row has this URL. The list is searched anew
// on each call, because a sort or a removal shifts positions.
int positionOf(const LogicFixture &f, const QString &host)
{
    for (int position = 1; position <= f.list.Count(); ++position)
        if (f.cell(position, ColURL) == QStringLiteral("http://%1/d/file.bin").arg(host))
            return position;
    return 0;
}

QString status(const LogicFixture &f, const QString &host)
{
    return f.cell(positionOf(f, host), ColStatus);
}
}

// Tag carries the active row's position as text and is empty once a transfer has ended. The tests
// move or remove rows while a transfer runs and check that its reports reach no other row.
class RowBindingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markerFollowsItsRowWhenOthersMove_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a new row sorts before it") << "add";
        QTest::newRow("rows above it are removed") << "remove";
        QTest::newRow("the list is sorted by another column") << "sort";
        QTest::newRow("its URL is edited and it moves") << "edit";
    }
    void markerFollowsItsRowWhenOthersMove()
    {
        QFETCH(QString, change);
        LogicFixture f;
        addRows(f, {"b", "c", "d"});
        f.click(positionOf(f, "c"), true);
        QCOMPARE(f.inet.Tag(), QString("2"));

        if (change == "add") {
            addRows(f, {"a"});
        } else if (change == "remove") {
            // b goes, so c moves up from position 2 to 1.
            f.list.SetSelected(f.row(1), true);
            f.handlers.delClicked();
        } else if (change == "sort") {
            f.list.SetSubItem(f.row(1), ColName, "z");  // b's name now sorts last
            // Header clicks take a column number one above the Col constant.
            f.handlers.columnClick(ColName + 1);  // a click on its header
        } else if (change == "edit") {
            f.list.SetText(f.row(2), "http://e/d/file.bin");  // as a finished edit stores it
        }
        // After the edit no row has the host c, so the row is looked up as e. The position is
        // searched for because it differs by case: 3 after "add" and "edit", 1 after "remove" and
        // "sort".
        const QString host = change == "edit" ? "e" : "c";
        QCOMPARE(f.inet.Tag(), QString::number(positionOf(f, host)));

        f.inet.report(icConnecting);
        QCOMPARE(status(f, host), QString("Verbindung wird aufgebaut"));
        // b has no row after "remove"; positionOf then gives 0 and its check is skipped.
        for (const char *other : {"b", "d"})
            if (positionOf(f, other))
                QCOMPARE(status(f, other), QString("Wartet"));
        f.click(positionOf(f, host), false);  // unticking it still cancels
        QCOMPARE(f.inet.cancels, 1);
        QTRY_COMPARE(status(f, host), QString("Abgebrochen"));
        QVERIFY(f.inet.Tag().isEmpty());
    }

    void removingTheActiveRowCancelsItsTransfer()
    {
        LogicFixture f;
        addRows(f, {"a", "b", "c"});
        f.click(2, true);
        f.inet.report(icConnecting);
        f.list.SetSelected(f.row(2), true);
        f.handlers.delClicked();
        QCOMPARE(f.inet.cancels, 1);
        QVERIFY(!f.inet.Tag().isEmpty());  // busy until the end report
        // Until the end report arrives, another row cannot start: its tick is taken back and, as
        // the request count below shows, nothing is sent.
        f.click(1, true);
        QVERIFY(!f.list.Checked(f.row(1)));
        QTRY_VERIFY(f.inet.Tag().isEmpty());
        // c now stands at position 2, where the removed row was, so an end report applied by the
        // old position would show up in c's status.
        QCOMPARE(status(f, "a"), QString("Wartet"));
        QCOMPARE(status(f, "c"), QString("Wartet"));
        QVERIFY(f.messages.shown.isEmpty());
        f.click(1, true);
        // One request for b and one for a; the refused click added none.
        QCOMPARE(f.inet.requests.size(), size_t(2));
    }

    void removingTheActiveRowWhileReceiving()
    {
        WorkDir dir;
        LogicFixture f;
        addRows(f, {"a", "b", "c"});
        // Body and announced length agree, so only the removal can leave this transfer incomplete.
        f.inet.setBody(patternBytes(8192));
        f.inet.headers["Content-Length"] = "8192";
        f.inet.onChunkRequest = [&](int n) {
            // Queued, so that the removal runs from the event loop and not inside the chunk
            // request. The row count is read straight after report returns, so the receive loop
            // has to process events while it runs.
            if (n == 3)
                QMetaObject::invokeMethod(&f.transfers, [&] {
                    f.list.SetSelected(f.row(2), true);
                    f.handlers.delClicked();
                }, Qt::QueuedConnection);
        };
        f.click(2, true);
        f.inet.report(icResponseCompleted);
        QCOMPARE(f.list.Count(), 2);
        QCOMPARE(f.inet.cancels, 1);
        QTRY_VERIFY(f.inet.Tag().isEmpty());
        QVERIFY(!f.transfers.outputFileOpen());
        QCOMPARE(dir.files(), QStringList());  // nothing of a body that is not whole
        for (int position = 1; position <= 2; ++position) {
            QCOMPARE(f.cell(position, ColStatus), QString("Wartet"));
            QCOMPARE(f.cell(position, ColProgress), QString("0"));
            QVERIFY(!f.list.Ghosted(f.row(position)));
        }
        QVERIFY(f.messages.shown.isEmpty());
        f.click(1, true);
        QCOMPARE(f.inet.requests.size(), size_t(2));
    }

    void resortingByProgressWhileReceiving()
    {
        WorkDir dir;
        LogicFixture f;
        addRows(f, {"a", "b", "c"});
        // c starts at 3000 and the others at 0, so sorting by progress puts c last.
        f.list.SetSubItem(f.row(3), ColProgress, "3000");
        f.handlers.columnClick(ColProgress + 1);
        QCOMPARE(positionOf(f, "c"), 3);
        f.inet.setBody(patternBytes(5000));
        f.inet.headers["Content-Length"] = "5000";
        QList<int> positions;
        // The end position alone would not show the steps between. With its first bytes a passes
        // b's 0 and reaches position 2; beyond 3000 it passes c and reaches 3.
        f.inet.onChunkRequest = [&](int) { positions << f.inet.Tag().toInt(); };
        f.click(positionOf(f, "a"), true);
        f.inet.report(icResponseCompleted);

        QCOMPARE(positionOf(f, "a"), 3);  // passed c's 3000 on its way to 5000
        QCOMPARE(f.cell(3, ColStatus), QString("Fertig"));
        QCOMPARE(f.cell(3, ColProgress), QString("5000"));
        QCOMPARE(status(f, "b"), QString("Wartet"));
        QCOMPARE(status(f, "c"), QString("Wartet"));
        QVERIFY(positions.contains(2) && positions.contains(3));
        QVERIFY(!f.list.Checked(f.row(3)));
        QCOMPARE(dir.read("d_file.bin"), patternBytes(5000));
    }
};

QTEST_MAIN(RowBindingTest)
#include "tst_row_binding.moc"
