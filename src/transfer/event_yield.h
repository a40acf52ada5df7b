#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <memory>

// The receive loop's yield to the event loop, called once per chunk. Pending
// events are processed at most once per `interval` of work, so that a fast
// download does not spend its time polling an idle event queue.
//
// The user's own input (a click, a key, the wheel) is the exception: what it
// sets going (a new row laid out and painted, an editor opened) takes a few
// turns of the event loop, and a turn only every interval would make each of
// them wait. For a short spell after input, turns come as often as when the
// window is idle, at the cost of that spell's throughput.
class EventYield {
public:
    // The interval the program runs with. A turn of the event loop that
    // repaints the row costs a few hundred microseconds: on a fast download,
    // turns every 1, 2 and 4 ms took about 47, 34 and 25 % of the window
    // thread's time, and a click waited at most about 2, 4 and 8 ms.
    static constexpr std::chrono::microseconds kProgramInterval{2000};
    // How long after input the turns come quickly, and how often then.
    static constexpr std::chrono::milliseconds kInputSpell{100};
    static constexpr std::chrono::microseconds kInputInterval{0};

    explicit EventYield(std::chrono::microseconds interval = std::chrono::microseconds(0));
    ~EventYield();

    void operator()();
    // Sleeps until an event arrives and processes it: for waits on work that
    // another thread finishes and then announces with a posted event.
    void waitForEvents();
    void setInterval(std::chrono::microseconds interval);

private:
    class InputWatch;

    void turned();

    static constexpr int kCallsPerClockRead = 8;

    std::chrono::microseconds interval_;
    int callsUnchecked_ = 0;
    qint64 currentIntervalNs_ = 0;  // interval_, or kInputInterval during a spell
    qint64 spellEndsNs_ = 0;        // on spellClock_
    QElapsedTimer sinceLast_;
    QElapsedTimer spellClock_;
    std::unique_ptr<InputWatch> input_;
};
