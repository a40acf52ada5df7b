#pragma once

#include <QElapsedTimer>
#include <chrono>

// The receive loop's yield to the event loop, called once per chunk. Pending
// events are processed at most once per `interval` of work, so that a fast
// download does not spend its time polling an idle event queue.
class EventYield {
public:
    // The interval the program runs with.
    static constexpr std::chrono::microseconds kProgramInterval{1000};

    explicit EventYield(std::chrono::microseconds interval = std::chrono::microseconds(0));

    void operator()();
    // Sleeps until an event arrives and processes it: for waits on work that
    // another thread finishes and then announces with a posted event.
    void waitForEvents();
    void setInterval(std::chrono::microseconds interval) { interval_ = interval; }

private:
    std::chrono::microseconds interval_;
    QElapsedTimer sinceLast_;
};
