// The receive loop's yield as the program runs it: the window's own
// setting, not the zero interval that the other tests' fixtures choose so
// that a posted action lands at the chunk it was posted for.
#include "support/recording_messages.h"
#include "support/scripted_transfer.h"
#include "transfer/transfers.h"
#include "window/varkel.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QtTest>
#include <memory>

namespace {
// What a user would take for no answer at all: without input, the loop turns
// well within this during a fast download.
constexpr qint64 kLongestWaitMs = 250;

// Posts a note that is set once an event-loop turn has delivered it.
class Note {
public:
    explicit Note(QObject *context)
    {
        QMetaObject::invokeMethod(context, [this] { delivered_ = true; }, Qt::QueuedConnection);
    }
    bool delivered() const { return delivered_; }

private:
    bool delivered_ = false;
};

// A widget on which a key sets going a chain of work, one posted step after
// the other, as a key that opens an editor or adds a row does.
class KeyTarget : public QWidget {
public:
    int stepsLeft = 0;
    int stepsDone = 0;

    void takeStep()
    {
        ++stepsDone;
        if (--stepsLeft > 0)
            QMetaObject::invokeMethod(this, [this] { takeStep(); }, Qt::QueuedConnection);
    }

protected:
    void keyPressEvent(QKeyEvent *) override
    {
        QMetaObject::invokeMethod(this, [this] { takeStep(); }, Qt::QueuedConnection);
    }
};

struct ProgramWindow {
    ProgramWindow()
        : window(std::make_unique<ScriptedTransfer>(), std::make_unique<RecordingMessages>()),
          yield(window.transfers().yield())
    {
    }
    // Runs what is pending, so that the next turn has nothing left over.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    Varkel window;
    EventYield &yield;
};
}

class EventYieldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutInputTheLoopTurnsWithinTheInterval()
    {
        ProgramWindow w;
        w.settle();
        const Note first(&w.window);
        w.yield.waitForEvents();  // a turn: the interval begins here
        QVERIFY(first.delivered());

        // Right after a turn, a yield does not poll the event queue again: a
        // fast download would spend its time on turns that find nothing.
        const Note second(&w.window);
        w.yield();
        QVERIFY(!second.delivered());

        QElapsedTimer waited;
        waited.start();
        while (!second.delivered() && waited.elapsed() < 10 * kLongestWaitMs)
            w.yield();
        QVERIFY(second.delivered());
        QVERIFY2(waited.elapsed() < kLongestWaitMs, qPrintable(QString::number(waited.elapsed()) + " ms"));
    }

    void inputTurnsTheLoopAtOnceUntilItsWorkIsDone()
    {
        ProgramWindow w;
        KeyTarget target;
        target.stepsLeft = 3;
        target.show();
        w.settle();

        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        w.yield.waitForEvents();  // the key arrives in a turn
        QCOMPARE(target.stepsDone, 0);
        // Each step of the work the key set going runs at the next yield,
        // not an interval later.
        for (int step = 1; step <= 3; ++step) {
            w.yield();
            QCOMPARE(target.stepsDone, step);
        }
        // A turn that finds nothing more to do ends the quick turns: the
        // rest of the download goes on at the interval.
        w.yield();
        const Note later(&w.window);
        w.yield();
        QVERIFY(!later.delivered());
    }

    // A receive loop begins in a turn of the event loop: it turns first an
    // interval later, not at once because the last download's turn was long
    // ago or because that download's key still had the turns come quickly.
    void aReceiveLoopTurnsFirstAnIntervalAfterItBegins()
    {
        ProgramWindow w;
        KeyTarget target;
        target.show();
        w.settle();
        const auto interval = std::chrono::milliseconds(100);
        w.yield.setInterval(interval);
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        w.yield.waitForEvents();  // the key arrives in a turn: quick turns would follow
        QThread::msleep(quint64(interval.count() * 3 / 2));

        w.yield.begin();
        const Note note(&w.window);
        for (int i = 0; i < 100; ++i)
            w.yield();
        QVERIFY(!note.delivered());
    }
};

QTEST_MAIN(EventYieldTest)
#include "tst_event_yield.moc"
