#pragma once

#include <QElapsedTimer>
#include <chrono>

// The receive loop's yield to the event loop, called once per chunk. Pending
// events are processed at most once per `interval` of work, so that a fast
// download does not spend its time polling an idle event queue.
class EventYield {
public:
    // The interval the program runs with. A turn of the event loop that
    // repaints the row costs a few hundred microseconds: on a fast download,
    // turns every 1, 2 and 4 ms took about 47, 34 and 25 % of the window
    // thread's time, and a click waited at most about 2, 4 and 8 ms.
    static constexpr std::chrono::microseconds kProgramInterval{2000};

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
