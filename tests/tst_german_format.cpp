// The texts in which sizes, rates, shares and durations are told to the user.
#include "base/german_format.h"

#include <QtTest>

// Checks the German texts for byte sizes, rates, counts, shares, durations and transfer progress
// by comparing exact strings. Apart from the counts and shares, which are checked inline, each
// test is a pair of slots: Qt Test runs the one ending in _data first to fill a table, then calls
// its partner once per row, where QFETCH reads the columns by name. The column names and types in
// a pair must therefore agree. The rows sit mostly on rounding and unit boundaries, so a small
// change in the formatter's arithmetic shows up as a failed row.
class GermanFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bytes_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        // The qint64 casts are needed: a plain int literal would not match the column's declared
        // type, and Qt Test asserts on that.
        QTest::newRow("nothing") << qint64(0) << "0 Byte";
        QTest::newRow("below a kilobyte") << qint64(999) << "999 Byte";
        QTest::newRow("a kilobyte is 1000 bytes") << qint64(1000) << "1,0 kB";
        QTest::newRow("decimal comma") << qint64(1234) << "1,2 kB";
        QTest::newRow("one decimal below 100") << qint64(99949) << "99,9 kB";
        // The number of decimals is chosen after rounding: 99.950 kB would round to 100,0 and so
        // loses its decimal, while 99.949 stays at 99,9.
        QTest::newRow("none from 100 on") << qint64(99950) << "100 kB";
        QTest::newRow("highest kilobytes") << qint64(999499) << "999 kB";
        // 999.5 kB rounds to 1000, which moves it up a unit instead of giving "1000 kB".
        QTest::newRow("rounded into the next unit") << qint64(999500) << "1,0 MB";
        QTest::newRow("megabytes") << qint64(12345678) << "12,3 MB";
        QTest::newRow("gigabytes") << qint64(4000000000) << "4,0 GB";
        QTest::newRow("terabytes") << qint64(1500000000000) << "1,5 TB";
        // With no larger unit to move to, the number grows past 999 and gets a dot as thousands
        // separator. The value is close to the qint64 maximum of about 9.22e18.
        QTest::newRow("beyond the largest unit") << qint64(9000000000000000000) << "9.000 PB";
    }
    void bytes()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(GermanFormat::bytes(value), text);
        // Every size row also covers the rate, which must be the same text with "/s" added.
        QCOMPARE(GermanFormat::rate(value), text + "/s");
    }

    // The short forms of a rate keep one decimal only below 10 of a unit.
    void rateForms_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QStringList>("forms");
        // The forms run from longest to shortest, and their order is part of the comparison.
        QTest::newRow("bytes") << qint64(512) << QStringList{"512 Byte/s", "512 B/s", "512B/s"};
        QTest::newRow("one decimal below 10") << qint64(9949999) << QStringList{"9,9 MB/s", "9,9 M/s", "9,9M/s"};
        // 9.95 rounds to 10,0 in the long form, which keeps its decimal below 100, but to a bare
        // 10 in the short ones.
        QTest::newRow("none from 10 on") << qint64(9950000) << QStringList{"10,0 MB/s", "10 M/s", "10M/s"};
        QTest::newRow("tens") << qint64(45300000) << QStringList{"45,3 MB/s", "45 M/s", "45M/s"};
        QTest::newRow("rounded into the next unit") << qint64(999500) << QStringList{"1,0 MB/s", "1,0 M/s", "1,0M/s"};
        QTest::newRow("gigabytes") << qint64(999499999999) << QStringList{"999 GB/s", "999 G/s", "999G/s"};
    }
    void rateForms()
    {
        QFETCH(qint64, value);
        QFETCH(QStringList, forms);
        QCOMPARE(GermanFormat::rateForms(value), forms);
    }

    void countsAndShares()
    {
        QCOMPARE(GermanFormat::count(40000), QString("40.000"));
        QCOMPARE(GermanFormat::count(999), QString("999"));
        QCOMPARE(GermanFormat::percent(0.3), QString("30 %"));
        // Shares are cut off, not rounded, so 100 % appears only once the whole is reached.
        QCOMPARE(GermanFormat::percent(0.999), QString("99 %"));  // not complete yet
        QCOMPARE(GermanFormat::percent(1.0), QString("100 %"));
        // Shares outside 0 to 1 are clamped to the nearest end.
        QCOMPARE(GermanFormat::percent(1.7), QString("100 %"));
        QCOMPARE(GermanFormat::percent(-1), QString("0 %"));
    }

    void duration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "0 s";
        QTest::newRow("seconds") << qint64(33) << "33 s";
        QTest::newRow("minutes and seconds") << qint64(250) << "4 min 10 s";
        // 725 s is 12 min 5 s; the seconds are dropped, not rounded.
        QTest::newRow("from ten minutes, minutes only") << qint64(725) << "12 min";
        QTest::newRow("hours and minutes") << qint64(3900) << "1 h 5 min";
        // 183600 s is 2 × 86400 + 3 × 3600.
        QTest::newRow("days and hours") << qint64(183600) << "2 d 3 h";
        QTest::newRow("below nothing") << qint64(-5) << "0 s";
    }
    void duration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(GermanFormat::duration(seconds), text);
    }

    void transferProgress_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("rate");  // -1: not known
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("text");
        // 2.8 GB remain at 85.3 MB/s, about 32.8 s, shown as 33.
        QTest::newRow("running, with the time left")
            << qint64(1200000000) << qint64(4000000000) << qint64(85300000) << true
            << "1,2 GB von 4,0 GB (30 %) · 85,3 MB/s · noch etwa 33 s";
        // 1001 bytes at 1000 a second take 1.001 s; rounding to nearest would give 1 s.
        QTest::newRow("time left rounded up") << qint64(0) << qint64(1001) << qint64(1000) << true
                                              << "0 Byte von 1,0 kB (0 %) · 1,0 kB/s · noch etwa 2 s";
        // A size of 0 stands for unknown, which leaves out the total, the share and the time left.
        QTest::newRow("unknown size: received and rate") << qint64(1200000000) << qint64(0) << qint64(85300000)
                                                          << true << "1,2 GB · 85,3 MB/s";
        QTest::newRow("finished: the average, no time left")
            << qint64(4000000000) << qint64(4000000000) << qint64(85300000) << false
            << "4,0 GB von 4,0 GB (100 %) · 85,3 MB/s";
        QTest::newRow("rate not known yet") << qint64(500) << qint64(1000) << qint64(-1) << true
                                            << "500 Byte von 1,0 kB (50 %)";
        // A rate of 0 is known and still shown, but it gives no time left, as that would divide by
        // zero.
        QTest::newRow("stalled: no time left") << qint64(500) << qint64(1000) << qint64(0) << true
                                               << "500 Byte von 1,0 kB (50 %) · 0 Byte/s";
        // Here the remainder is negative, so no time left is shown although the transfer is
        // running, and the share stops at 100 %.
        QTest::newRow("more than the size") << qint64(1500) << qint64(1000) << qint64(10) << true
                                            << "1,5 kB von 1,0 kB (100 %) · 10 Byte/s";
    }
    void transferProgress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, size);
        QFETCH(qint64, rate);
        QFETCH(bool, running);
        QFETCH(QString, text);
        // The table's negative rate becomes an empty optional; 0 must stay a real value to keep a
        // stalled transfer apart from an unmeasured one.
        const std::optional<qint64> known = rate < 0 ? std::nullopt : std::optional<qint64>(rate);
        QCOMPARE(GermanFormat::transferProgress(received, size, known, running), text);
    }
};

// No application object is created, so tests added here can't rely on an event loop.
QTEST_APPLESS_MAIN(GermanFormatTest)
#include "tst_german_format.moc"
