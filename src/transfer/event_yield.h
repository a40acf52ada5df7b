#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <chrono>

// The receive loop's yield to the event loop, called once per chunk. Pending
// events are processed at most once per `interval` of work, so that a fast
// download does not spend its time polling an idle event queue.
//
// The user's own input (a click, a key, the wheel) is the exception: what it
// sets going (a new row laid out and painted, an editor opened) takes a few
// turns of the event loop, one after the other, and a turn only every
// interval would make each of them wait. So after input the loop turns at
// every call for as long as each turn finds something to do; the first turn
// that finds nothing (or kInputSpell at the latest) brings the interval back.
// Input is noticed by one filter for the whole application.
class EventYield {
public:
    // The interval the program runs with: the longest input waits for its
    // first turn during a fast download.
    static constexpr std::chrono::microseconds kProgramInterval{2000};
    // The longest that turns come at every call after input, should every
    // one of them find something to do.
    static constexpr std::chrono::milliseconds kInputSpell{100};

    explicit EventYield(std::chrono::microseconds interval = std::chrono::microseconds(0));

    // A receive loop begins, from a turn of the event loop that has
    // delivered the input so far (the key or click that started the
    // download among it): the loop's first turn is due an interval later,
    // and only input from here on brings quick turns.
    void begin();
    void operator()();
    // Sleeps until an event arrives and processes it: for waits on work that
    // another thread finishes and then announces with a posted event.
    void waitForEvents();
    void setInterval(std::chrono::microseconds interval);
    std::chrono::microseconds interval() const { return interval_; }
    // How long the window's events may wait for a turn now, as they wait
    // between the turns of a fast download: the interval, or nothing while
    // turns come at every call after input.
    std::chrono::microseconds patience() const { return quick_ ? std::chrono::microseconds(0) : interval_; }

private:
    void turned(bool foundWork);

    static constexpr int kCallsPerClockRead = 32;

    std::chrono::microseconds interval_{0};
    int callsUnchecked_ = 0;
    bool quick_ = false;         // turning at every call after input
    quint64 inputsSeen_ = 0;     // the application's input count at the last turn
    qint64 spellEndsNs_ = 0;     // on clock_
    qint64 lastTurnNs_ = 0;      // on clock_
    QElapsedTimer clock_;
};
