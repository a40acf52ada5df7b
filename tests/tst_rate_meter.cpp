// The rate of a body: the current one over the last seconds, and the
// average over the whole body.
#include "transfer/rate_meter.h"

#include <QtTest>

namespace {
struct Sample {
    int ms;
    qint64 received;
};
}
// The macro specializes a Qt template, so it stands at global scope, outside the unnamed
// namespace; the data column and QFETCH below need the type.
Q_DECLARE_METATYPE(std::vector<Sample>)

class RateMeterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row expects the rate after its last sample. The figures fit a window of three seconds:
    // in the burst row 500000 bytes arrive between 1000 ms and 4000 ms, and 500000 / 3 is 166667.
    void current_data()
    {
        QTest::addColumn<std::vector<Sample>>("samples");
        QTest::addColumn<qint64>("rate");  // -1: none yet
        QTest::newRow("nothing counted yet") << std::vector<Sample>{} << qint64(-1);
        QTest::newRow("too early to tell") << std::vector<Sample>{{100, 100000}} << qint64(-1);
        QTest::newRow("steady") << std::vector<Sample>{{500, 500000}, {1000, 1000000}} << qint64(1000000);
        QTest::newRow("a burst before the window is forgotten")
            << std::vector<Sample>{{500, 10000000}, {1000, 10000000}, {2500, 10250000}, {4000, 10500000}}
            << qint64(166667);
        // The window opens at 1000 ms, halfway to the first count, so 1000000 bytes are taken as
        // received by then; the other 1000000 over three seconds give 333333.
        QTest::newRow("the window's start between two counts")
            << std::vector<Sample>{{2000, 2000000}, {4000, 2000000}} << qint64(333333);
        QTest::newRow("a stall falls to nothing")
            << std::vector<Sample>{{1000, 1000000}, {2000, 2000000}, {5000, 2000000}, {6000, 2000000}} << qint64(0);
        QTest::newRow("a count back in time is ignored")
            << std::vector<Sample>{{1000, 1000}, {500, 99999}} << qint64(1000);
    }
    void current()
    {
        QFETCH(std::vector<Sample>, samples);
        QFETCH(qint64, rate);
        RateMeter meter;
        for (const Sample &s : samples)
            meter.sample(std::chrono::milliseconds(s.ms), s.received);
        // -1 stands for an empty optional, which keeps "no rate yet" distinct from the 0 of a
        // stall.
        QCOMPARE(meter.current().value_or(-1), rate);
    }

    void average()
    {
        using std::chrono::microseconds;
        QCOMPARE(RateMeter::average(std::chrono::seconds(2), 4000000).value_or(-1), qint64(2000000));
        // 100 bytes are counted as if they had taken one microsecond.
        QCOMPARE(RateMeter::average(microseconds(0), 100).value_or(-1), qint64(100000000));  // quicker than the clock
        QVERIFY(!RateMeter::average(std::chrono::seconds(2), 0));  // an empty body has no rate
    }
};

QTEST_APPLESS_MAIN(RateMeterTest)
#include "tst_rate_meter.moc"
