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
    // The interval the program runs with: the longest input waits for its
    // first turn during a fast download. (It was chosen when every turn
    // repainted the row; the list now repaints a cell that changes all the
    // time only every 20 ms, so turns are cheaper than they were.)
    static constexpr std::chrono::microseconds kProgramInterval{2000};
    // How long after input the event loop turns at every chunk.
    static constexpr std::chrono::milliseconds kInputSpell{100};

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
    qint64 currentIntervalNs_ = 0;  // interval_, or 0 during a spell
    qint64 spellEndsNs_ = 0;        // on spellClock_
    QElapsedTimer sinceLast_;
    QElapsedTimer spellClock_;
    std::unique_ptr<InputWatch> input_;
};
