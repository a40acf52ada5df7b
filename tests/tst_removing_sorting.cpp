/*
 * Drives the list window through its fixture: rows are added, selected, then removed by the Del
 * button or key, edited in place or sorted by a header click. Each test builds its own window, so
 * nothing carries over from one to the next, and reads the cells back by position, which counts
 * from 1. Several tests also look at the recorded messages, which stay empty except where the
 * removal walk meets its limit of 32767 rows.
 */
#include "support/window_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

namespace {
// Rows whose URLs sort in the order they are added: h/1 ... h/n.
void addRows(WindowFixture &f, int count)
{
    // Padding to two digits keeps text order and number order alike up to 99 rows; unpadded, 10
    // would sort before 2.
    for (int i = 1; i <= count; ++i)
        f.handlers().AddDownload(QStringLiteral("http://h/%1").arg(i, 2, 10, QLatin1Char('0')));
}

// Gives the URLs from top to bottom without their first nine characters, the length of the prefix
// that addRows gives them, so a row reads as 01 or 02.
QStringList urls(const WindowFixture &f)
{
    QStringList all;
    for (int position = 1; position <= f.list->Count(); ++position)
        all << f.cell(position, ColURL).mid(9);
    return all;
}

void select(WindowFixture &f, const QList<int> &positions)
{
    for (int position : positions)
        f.list->SetSelected(f.row(position), true);
}
}

class RemovingSortingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void delRemovesEverySelectedRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("remaining");
        // Neighbouring rows are the hard case: once the second row is gone, the third stands at
        // position 2, and a walk that simply stepped on would skip it.
        QTest::newRow("second, third and fifth of five") << 5 << QList<int>{2, 3, 5} << QStringList{"01", "04"};
        QTest::newRow("adjacent at the start") << 4 << QList<int>{1, 2, 3} << QStringList{"04"};
        QTest::newRow("all") << 3 << QList<int>{1, 2, 3} << QStringList{};
        QTest::newRow("none selected") << 3 << QList<int>{} << QStringList{"01", "02", "03"};
        QTest::newRow("empty list") << 0 << QList<int>{} << QStringList{};
    }
    void delRemovesEverySelectedRow()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, remaining);
        // The button and the key have to do the same. Each gets a fresh window, as the first pass
        // has already taken its rows away.
        for (const bool byKey : {false, true}) {
            WindowFixture f;
            addRows(f, rows);
            select(f, selected);
            if (byKey)
                QTest::keyClick(f.list, Qt::Key_Delete);
            else
                QTest::mouseClick(f.window->Del(), Qt::LeftButton);
            QCOMPARE(urls(f), remaining);
            QVERIFY(f.messages->shown.isEmpty());
        }
    }

    void keysActWhateverModifiersAreHeld_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("none") << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void keysActWhateverModifiersAreHeld()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        WindowFixture f;
        // The window has to be on screen, because isVisible further down is true only for a widget
        // whose parents are shown too.
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        addRows(f, 3);
        select(f, {2});
        QTest::keyClick(f.list, Qt::Key_Delete, modifiers);
        QCOMPARE(urls(f), (QStringList{"01", "03"}));

        // With 02 removed, position 2 now holds 03, and that is the text the editor must show.
        f.list->SetSelectedItem(f.row(2));
        QTest::keyClick(f.list, Qt::Key_Return, modifiers);
        QLineEdit *editor = f.list->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), QString("http://h/03"));
    }

    void deleteInsideTheEditorRemovesNothing()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        addRows(f, 2);
        select(f, {1, 2});
        f.list->SetSelectedItem(f.row(1));
        QTest::keyClick(f.list, Qt::Key_Enter);
        QLineEdit *editor = f.list->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Puts the cursor before the first character and drops any selection, so Delete takes just
        // the h and leaves the rest of the URL.
        editor->setCursorPosition(0);
        QTest::keyClick(editor, Qt::Key_Delete);
        // A Delete that also reached the list would lower this count.
        QCOMPARE(f.list->Count(), 2);
        QCOMPARE(editor->text(), QString("ttp://h/01"));
    }

    void enterWithoutACurrentRowDoesNothing()
    {
        WindowFixture f;
        QTest::keyClick(f.list, Qt::Key_Return);
        QVERIFY(!f.list->findChild<QLineEdit *>());
        QVERIFY(f.messages->shown.isEmpty());
    }

    void removalWalkStopsAtItsPositionLimit()
    {
        WindowFixture f;
        // Two more than the limit: removing the first row moves the last one to position 32768,
        // still one past what the walk can reach. With 32768 rows it would move to 32767 and be
        // removed too.
        const int rows = 32769;
        for (int i = 0; i < rows; ++i)
            f.list->Add(QStringLiteral("http://h/%1").arg(i, 5, 10, QLatin1Char('0')));
        select(f, {1, rows});
        f.handlers().delClicked();
        QCOMPARE(f.messages->shown, QStringList{"Überlauf: Beim Löschen lassen sich höchstens 32767 Zeilen durchsehen; "
                                                "die Zeilen danach blieben ungeprüft"});
        // The first row was removed; the walk could not step past 32767 to
        // reach the last one.
        QCOMPARE(f.list->Count(), rows - 1);
        QCOMPARE(f.cell(1, ColURL), QString("http://h/00001"));
        QVERIFY(f.list->Selected(f.row(rows - 1)));
    }

    void headerClickSortsByTheClickedColumn_data()
    {
        QTest::addColumn<int>("header");
        QTest::addColumn<QStringList>("cells");  // the cells of that column, in the order added
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("Name ignores case") << 2 << QStringList{"b.bin", "C.bin", "a.bin"} << QStringList{"a.bin", "b.bin", "C.bin"};
        QTest::newRow("Status") << 4 << QStringList{"Wartet", "Fertig", "Empfangen"} << QStringList{"Empfangen", "Fertig", "Wartet"};
        // As text, 100 would come before 20; the unknown size has no value to compare and goes
        // first.
        QTest::newRow("Size by value, unknown first") << 3 << QStringList{"100", "<unbekannt>", "20"} << QStringList{"<unbekannt>", "20", "100"};
        // 5000000000 does not fit in 32 bits, so a comparison in a 32-bit integer would misplace
        // it.
        QTest::newRow("Progress by value") << 5 << QStringList{"1024", "999", "5000000000"} << QStringList{"999", "1024", "5000000000"};
        QTest::newRow("Priority, equal values keep their order") << 6 << QStringList{"0", "0", "0"} << QStringList{"0", "0", "0"};
        QTest::newRow("CPS, the last header, empty cells") << 7 << QStringList{"", "5", ""} << QStringList{"", "", "5"};
        QTest::newRow("URL") << 1 << QStringList{"http://h/02", "http://h/03", "http://h/01"} << QStringList{"http://h/01", "http://h/02", "http://h/03"};
    }
    void headerClickSortsByTheClickedColumn()
    {
        QFETCH(int, header);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, sorted);
        WindowFixture f;
        addRows(f, 3);
        // The data counts headers from 1, the list counts columns from 0. The URL is the row's own
        // text and is written by SetText, the other columns by SetSubItem.
        const int column = header - 1;
        for (int i = 0; i < 3; ++i) {
            const RowId row = f.row(i + 1);
            if (column == ColURL)
                f.list->SetText(row, cells[i]);
            else
                f.list->SetSubItem(row, column, cells[i]);
        }
        // Emits the header's signal with the zero-based section in place of a mouse click, so the
        // test does not depend on where the header is drawn.
        Q_EMIT f.list->header()->sectionClicked(column);
        QCOMPARE(f.list->SortKey(), column);
        QStringList actual;
        for (int position = 1; position <= 3; ++position)
            actual << f.cell(position, column);
        QCOMPARE(actual, sorted);
        Q_EMIT f.list->header()->sectionClicked(column);  // the same key again: no change
        QCOMPARE(f.list->SortKey(), column);
        QVERIFY(f.messages->shown.isEmpty());
    }

    void sortedListPlacesNewRowsAndFollowsChangedCells()
    {
        WindowFixture f;
        addRows(f, 3);
        // The rows still have equal progress, so this sort alone moves none of them.
        Q_EMIT f.list->header()->sectionClicked(ColProgress);
        f.list->SetSubItem(f.row(1), ColProgress, "500");  // h/01 moves to the end
        QCOMPARE(urls(f), (QStringList{"02", "03", "01"}));
        f.handlers().AddDownload("http://h/00");  // progress 0: among its equals
        // The new row is expected ahead of its equals 02 and 03, while 01 with its 500 stays last.
        QCOMPARE(urls(f), (QStringList{"00", "02", "03", "01"}));
    }
};

QTEST_MAIN(RemovingSortingTest)
#include "tst_removing_sorting.moc"
