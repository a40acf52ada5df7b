#pragma once

#include <QtGlobal>
#include <chrono>
#include <deque>
#include <optional>

// The rate at which a body arrives, from the byte counts seen now and then
// while it does: the current rate over the last kWindow, so that a shown
// figure does not flicker with every burst, and the average over the whole
// body. Times are counted from the body's beginning.
class RateMeter {
public:
    using Duration = std::chrono::microseconds;
    // The current rate spans this much of the recent past.
    static constexpr Duration kWindow = std::chrono::seconds(3);
    // No current rate until the body has run this long: a few milliseconds
    // say nothing about the line.
    static constexpr Duration kShortest = std::chrono::milliseconds(200);

    // `received` bytes of the body had arrived `at`.
    void sample(Duration at, qint64 received);
    // Bytes per second over the last kWindow before the latest sample.
    std::optional<qint64> current() const;
    // Bytes per second over the whole body, `received` bytes `at` its end;
    // nullopt for an empty one.
    static std::optional<qint64> average(Duration at, qint64 received);

private:
    struct Sample {
        Duration at;
        qint64 received;
    };
    // The samples within the window, and the last one before it, from
    // which the window's start is measured.
    std::deque<Sample> samples_{Sample{Duration(0), 0}};
};
