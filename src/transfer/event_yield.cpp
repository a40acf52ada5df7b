#include "transfer/event_yield.h"

#include <QCoreApplication>

EventYield::EventYield(std::chrono::microseconds interval) : interval_(interval)
{
    sinceLast_.start();
}

void EventYield::operator()()
{
    if (interval_.count() > 0 && sinceLast_.nsecsElapsed() < interval_.count() * 1000)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceLast_.restart();
}

void EventYield::waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    sinceLast_.restart();
}
