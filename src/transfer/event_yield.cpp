#include "transfer/event_yield.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

namespace {
// Counts the user's input anywhere in the application as it is delivered:
// one filter on the application, however many yields there are.
class InputCounter : public QObject {
public:
    // The input delivered so far; the filter is installed at the first call.
    static quint64 count()
    {
        static QPointer<InputCounter> counter;
        if (!counter)
            if (QCoreApplication *app = QCoreApplication::instance())
                counter = new InputCounter(app);  // owned by the application
        return counter ? counter->count_ : 0;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            ++count_;
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit InputCounter(QCoreApplication *app) : QObject(app) { app->installEventFilter(this); }

    quint64 count_ = 0;
};

// One turn of this thread's event loop; whether it found anything to do.
bool turn(QEventLoop::ProcessEventsFlags flags)
{
    QAbstractEventDispatcher *dispatcher = QThread::currentThread()->eventDispatcher();
    return dispatcher && dispatcher->processEvents(flags);
}
}

EventYield::EventYield(std::chrono::microseconds interval)
{
    clock_.start();
    inputsSeen_ = InputCounter::count();
    setInterval(interval);
}

void EventYield::setInterval(std::chrono::microseconds interval)
{
    interval_ = interval;
    quick_ = false;
}

void EventYield::begin()
{
    lastTurnNs_ = clock_.nsecsElapsed();
    callsUnchecked_ = 0;
    inputsSeen_ = InputCounter::count();
    quick_ = false;
}

void EventYield::operator()()
{
    if (!quick_ && interval_.count() > 0) {
        // The clock is read only every kCallsPerClockRead calls, some
        // microseconds of a fast download's work: at a kilobyte a call, a
        // read per call cost the window thread more than the rest of the
        // check, and a read every 8 calls still 15 ms per GiB.
        if (++callsUnchecked_ < kCallsPerClockRead)
            return;
        callsUnchecked_ = 0;
        if (clock_.nsecsElapsed() - lastTurnNs_ < std::chrono::nanoseconds(interval_).count())
            return;
    }
    turned(turn(QEventLoop::AllEvents));
}

void EventYield::waitForEvents()
{
    turned(turn(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents));
}

// After each turn: input seen in it, or in any other turn since the last,
// starts quick turns; they end at a turn that found nothing to do, or when
// the spell is over.
void EventYield::turned(bool foundWork)
{
    lastTurnNs_ = clock_.nsecsElapsed();
    callsUnchecked_ = 0;
    const quint64 inputs = InputCounter::count();
    if (inputs != inputsSeen_) {
        inputsSeen_ = inputs;
        quick_ = true;
        spellEndsNs_ = lastTurnNs_ + std::chrono::nanoseconds(kInputSpell).count();
    } else if (quick_ && (!foundWork || lastTurnNs_ >= spellEndsNs_)) {
        quick_ = false;
    }
}
