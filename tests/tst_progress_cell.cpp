// The Progress cell's count as the receive loop keeps it: every text it hands
// out reads the bytes counted so far, through carries, longer numbers and
// texts that others still hold.
#include "transfer/numbers.h"

#include <QtTest>
#include <vector>

Q_DECLARE_METATYPE(std::vector<qint64>)

class ProgressCellTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsEveryAdd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<std::vector<qint64>>("adds");
        const auto repeated = [](qint64 bytes, int times) { return std::vector<qint64>(size_t(times), bytes); };
        QTest::newRow("whole chunks") << "0" << repeated(1024, 2000);
        QTest::newRow("single bytes through 9, 99 and 999") << "0" << repeated(1, 1200);
        QTest::newRow("sizes that change every time")
            << "0" << std::vector<qint64>{1, 1023, 7, 999, 1024, 3, 0, 512, 9000, 1, 1, 98999, 1024, 5};
        QTest::newRow("nothing added") << "0" << repeated(0, 5);
        QTest::newRow("a carry through every digit") << "9999999" << std::vector<qint64>{1, 1, 99999999, 1};
        QTest::newRow("18 digits and beyond")
            << "999999999999998976" << std::vector<qint64>{1000, 24};
        QTest::newRow("leading zeros") << "000100" << std::vector<qint64>{1024, 1024, 1};
    }
    void countsEveryAdd()
    {
        QFETCH(QString, start);
        QFETCH(std::vector<qint64>, adds);
        ProgressCell progress;
        QString cell = start;
        qint64 expected = start.toLongLong();
        for (const qint64 bytes : adds) {
            cell = progress.add(cell, bytes);  // the cell holds what was written
            expected += bytes;
            QCOMPARE(cell, QString::number(expected));
        }
    }

    // Copies of earlier texts (a view painting, a screen reader's question)
    // keep what they read while the count goes on in the storage it shared.
    void textsHeldElsewhereKeepWhatTheyRead()
    {
        ProgressCell progress;
        QString cell = QStringLiteral("0");
        std::vector<QString> held;
        for (int i = 1; i <= 300; ++i) {
            cell = progress.add(cell, 7);
            if (i % 3 == 0)
                held.push_back(cell);
        }
        QCOMPARE(cell, QString::number(300 * 7));
        for (size_t k = 0; k < held.size(); ++k)
            QCOMPARE(held[k], QString::number(qint64(k + 1) * 3 * 7));
    }

    // A text that someone else wrote between two adds is read anew.
    void aCellWrittenElsewhereIsReadAnew_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("after");
        QTest::newRow("a smaller number") << "5" << "1029";
        QTest::newRow("a larger number") << "123456789" << "123457813";
        QTest::newRow("a fraction") << "10.5" << "1035";
    }
    void aCellWrittenElsewhereIsReadAnew()
    {
        QFETCH(QString, written);
        QFETCH(QString, after);
        ProgressCell progress;
        QString cell = QStringLiteral("0");
        for (int i = 0; i < 5; ++i)
            cell = progress.add(cell, 1024);
        cell = progress.add(QString(written.constData(), written.size()), 1024);
        QCOMPARE(cell, after);
        cell = progress.add(cell, 1024);
        QCOMPARE(cell, QString::number(after.toLongLong() + 1024));
        cell = progress.add(cell, 1024);
        QCOMPARE(cell, QString::number(after.toLongLong() + 2048));
    }
};

QTEST_GUILESS_MAIN(ProgressCellTest)
#include "tst_progress_cell.moc"
