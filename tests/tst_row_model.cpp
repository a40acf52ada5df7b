// The list's model keeps Qt's model contract through inserts, removals,
// moves of single rows and re-sorts, checked by Qt's own model tester.
#include "list/row_order.h"
#include "platform/listview/list_view.h"
#include "platform/listview/row_model.h"
#include "support/fake_list.h"
#include "support/row_texts.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {
QStringList urls(const RowModel &model)
{
    QStringList all;
    for (int row = 0; row < model.rowCount(); ++row)
        all << model.cell(row, ColURL);
    return all;
}
}

class RowModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsTheModelContractAndItsOrder()
    {
        RowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setKeyMaker(cellOrderKey);
        model.setSorted(true);
        model.setSortColumn(ColProgress);
        QRandomGenerator random(20261218);
        std::vector<RowId> ids;
        for (int step = 0; step < 400; ++step) {
            const int action = random.bounded(5);
            if (action <= 1 || model.rowCount() == 0) {
                const RowId id = model.append(QStringLiteral("http://h/%1").arg(random.bounded(50)));
                model.setCell(model.rowOf(id), ColProgress, QString::number(random.bounded(1000)));
                ids.push_back(id);
            } else if (action == 2) {
                // A single row or a run of adjacent ones, as the removal walk takes them.
                const int row = int(random.bounded(model.rowCount()));
                model.removeRun(row, 1 + int(random.bounded(std::min(4, model.rowCount() - row))));
            } else if (action == 3) {
                const int row = int(random.bounded(model.rowCount()));
                model.setCell(row, ColProgress, QString::number(random.bounded(1000)));
            } else {
                model.setSortColumn(int(random.bounded(kColumnCount)));
            }
            if (QTest::currentTestFailed())
                return;
            for (int row = 1; row < model.rowCount(); ++row)
                QVERIFY2(compareCells(model.cell(row - 1, model.sortColumn()), model.cell(row, model.sortColumn()),
                                      model.sortColumn()) <= 0,
                         qPrintable(QStringLiteral("step %1: rows %2 and %3 out of order").arg(step).arg(row - 1).arg(row)));
            // Every row is found where it is, looked up by its id alone, in
            // an order unrelated to the positions; removed rows are not found.
            int found = 0;
            for (size_t k = 0; k < ids.size(); ++k) {
                const RowId id = ids[(k + size_t(step)) % ids.size()];
                const int row = model.rowOf(id);
                if (row < 0)
                    continue;
                ++found;
                QCOMPARE(model.idAt(row), id);
            }
            QCOMPARE(found, model.rowCount());
        }
        QCoreApplication::processEvents();  // the deferred change notes
    }

    // The in-memory list of the logic tests keeps its rows in the order the
    // list control does, so that a logic test on it means what it says.
    void theInMemoryListOrdersRowsAsTheListControlDoes()
    {
        ListView view;
        view.SetKeyMaker(cellOrderKey);
        view.SetSorted(true);
        FakeList fake;
        fake.setSorted(true);
        QRandomGenerator random(20261219);
        const auto both = [&](auto &&change) {
            change(static_cast<DownloadList &>(view));
            change(static_cast<DownloadList &>(fake));
        };
        for (int step = 0; step < 300; ++step) {
            const int action = random.bounded(6);
            const int count = view.Count();
            const int position = count > 0 ? 1 + int(random.bounded(count)) : 0;
            const QString number = QString::number(random.bounded(20));
            if (action <= 1 || count == 0) {
                both([&](DownloadList &list) { list.Add(QStringLiteral("http://h/%1").arg(number)); });
            } else if (action == 2) {
                both([&](DownloadList &list) { list.Remove(position); });
            } else if (action == 3) {
                both([&](DownloadList &list) { list.SetSubItem(list.Item(position), ColProgress, number); });
            } else if (action == 4) {
                view.SetText(view.Item(position), "http://h/" + number);
                fake.SetText(fake.Item(position), "http://h/" + number);
            } else {
                const int key = int(random.bounded(kColumnCount + 1));  // one key that names no column
                both([&](DownloadList &list) { list.SetSortKey(key); });
            }
            QCOMPARE(fake.Count(), view.Count());
            for (int p = 1; p <= view.Count(); ++p)
                QVERIFY2(rowTexts(fake, p) == rowTexts(view, p),
                         qPrintable(QStringLiteral("step %1, position %2: %3 against %4")
                                        .arg(step).arg(p).arg(rowTexts(fake, p).join('|'), rowTexts(view, p).join('|'))));
        }
    }

    // A row's key is made anew with its sort cell and with the sort column; a
    // stale key would leave the row where its old text belonged.
    void rowsFollowTheirSortCellAndTheSortColumn()
    {
        RowModel model;
        model.setKeyMaker(cellOrderKey);
        model.setSorted(true);
        model.setSortColumn(ColProgress);
        const auto add = [&](const QString &url, const QString &progress) {
            const RowId id = model.append(url);
            model.setCell(model.rowOf(id), ColProgress, progress);
            return id;
        };
        add("http://h/c", "300");
        add("http://h/b", "200");
        const RowId a = add("http://h/a", "<unbekannt>");
        QCOMPARE(model.rowOf(a), 0);
        // A download's Progress cell, rewritten as it grows.
        for (int received = 32; received < 1100; received += 64) {
            model.setCell(model.rowOf(a), ColProgress, QString::number(received));
            QCOMPARE(model.rowOf(a), int(received > 200) + int(received > 300));
        }
        model.setSortColumn(ColURL);
        QCOMPARE(urls(model), (QStringList{"http://h/a", "http://h/b", "http://h/c"}));
        model.setCell(model.rowOf(a), ColProgress, "0");  // no longer the sort cell
        QCOMPARE(model.rowOf(a), 0);
        model.setCell(model.rowOf(a), ColURL, "http://h/d");
        QCOMPARE(urls(model), (QStringList{"http://h/b", "http://h/c", "http://h/d"}));
        model.setSortColumn(ColProgress);
        QCOMPARE(urls(model), (QStringList{"http://h/d", "http://h/b", "http://h/c"}));
    }

    // Texts the order holds equal (case aside) keep the order they came in,
    // through re-sorts, and a new one goes after them.
    void equalTextsKeepTheirOrder()
    {
        RowModel model;
        model.setKeyMaker(cellOrderKey);
        model.setSorted(true);
        model.setSortColumn(ColURL);
        const RowId upper = model.append("http://h/A");
        model.append("http://h/b");
        const RowId lower = model.append("http://h/a");
        model.setSortColumn(ColName);  // every Name is empty: no change
        model.setSortColumn(ColURL);
        const RowId again = model.append("HTTP://H/A");
        QCOMPARE(model.rowOf(upper), 0);
        QCOMPARE(model.rowOf(lower), 1);
        QCOMPARE(model.rowOf(again), 2);
    }

    void removedRowsAreGone()
    {
        RowModel model;
        const RowId a = model.append("a");
        const RowId b = model.append("b");
        model.removeAt(0);
        QCOMPARE(model.rowOf(a), -1);
        QCOMPARE(model.rowOf(b), 0);
    }

    // A cell that is rewritten all the time (Progress, every kilobyte) is
    // told to the view a few times a second, always with its last text; a
    // change of any other cell (Status saying "Fertig") is told at the next
    // turn of the event loop all the same.
    void aCellRewrittenAllTheTimeIsToldSeldomOthersAtOnce()
    {
        RowModel model;
        const RowId id = model.append(QStringLiteral("http://h/f"));
        const int row = model.rowOf(id);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const auto toldOf = [&](int column) {
            return std::count_if(changed.begin(), changed.end(), [&](const QList<QVariant> &args) {
                const QModelIndex from = args[0].toModelIndex(), to = args[1].toModelIndex();
                return from.row() == row && from.column() <= column && column <= to.column();
            });
        };
        model.setCell(row, ColProgress, QStringLiteral("1024"));
        QCoreApplication::processEvents();
        QCOMPARE(toldOf(ColProgress), 1);

        QElapsedTimer running;
        running.start();
        qint64 bytes = 1024;
        while (running.elapsed() < 200) {
            bytes += 1024;
            model.setCell(row, ColProgress, QString::number(bytes));
            QCoreApplication::processEvents();
        }
        QVERIFY2(toldOf(ColProgress) >= 3 && toldOf(ColProgress) <= 20, qPrintable(QString::number(toldOf(ColProgress))));

        // Status told at the last telling, as a short download's "Empfangen"
        // is, and "Fertig" right after it.
        model.setCell(row, ColStatus, QStringLiteral("Empfangen"));
        model.setCell(row, ColProgress, QString::number(bytes += 1024));
        QTRY_VERIFY(model.cell(row, ColStatus) == "Empfangen" && toldOf(ColStatus) == 1);
        changed.clear();
        model.setCell(row, ColProgress, QString::number(bytes += 1024));
        model.setCell(row, ColStatus, QStringLiteral("Fertig"));
        QCoreApplication::processEvents();
        QCOMPARE(toldOf(ColStatus), 1);
        QTRY_COMPARE(toldOf(ColProgress), 1);  // the last text, once more
        QCOMPARE(model.cell(row, ColProgress), QString::number(bytes));
    }
};

QTEST_MAIN(RowModelTest)
#include "tst_row_model.moc"
