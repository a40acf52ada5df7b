#include "transfer/event_yield.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

// Notes the user's input anywhere in the application, as it is delivered.
class EventYield::InputWatch : public QObject {
public:
    InputWatch()
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

    // Whether input arrived since the last call.
    bool take() { return std::exchange(seen_, false); }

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
            seen_ = true;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool seen_ = false;
};

EventYield::EventYield(std::chrono::microseconds interval) : input_(std::make_unique<InputWatch>())
{
    sinceLast_.start();
    spellClock_.start();
    setInterval(interval);
}

EventYield::~EventYield() = default;

void EventYield::setInterval(std::chrono::microseconds interval)
{
    interval_ = interval;
    currentIntervalNs_ = std::chrono::nanoseconds(interval).count();
    spellEndsNs_ = 0;
}

void EventYield::operator()()
{
    if (currentIntervalNs_ > 0) {
        // The clock is read only every few calls: at a kilobyte a call, a
        // read per call cost the window thread more than the rest of the check.
        if (++callsUnchecked_ < kCallsPerClockRead)
            return;
        callsUnchecked_ = 0;
        if (sinceLast_.nsecsElapsed() < currentIntervalNs_)
            return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    turned();
}

void EventYield::waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    turned();
}

// After each turn: input seen in it, or in any other turn since the last,
// starts a spell of quick turns; the spell's end brings the interval back.
void EventYield::turned()
{
    sinceLast_.restart();
    callsUnchecked_ = 0;
    const qint64 programNs = std::chrono::nanoseconds(interval_).count();
    if (input_->take()) {
        spellEndsNs_ = spellClock_.nsecsElapsed() + std::chrono::nanoseconds(kInputSpell).count();
        currentIntervalNs_ = 0;
    } else if (currentIntervalNs_ != programNs && spellClock_.nsecsElapsed() >= spellEndsNs_) {
        currentIntervalNs_ = programNs;
    }
}
