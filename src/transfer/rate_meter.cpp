#include "transfer/rate_meter.h"

namespace {
qint64 perSecond(qint64 bytes, RateMeter::Duration time)
{
    return qint64(double(bytes) * 1e6 / double(time.count()) + 0.5);
}
}

void RateMeter::sample(Duration at, qint64 received)
{
    if (at < samples_.back().at)
        return;  // times only go forward
    samples_.push_back({at, received});
    while (samples_.size() > 2 && samples_[1].at <= at - kWindow)
        samples_.pop_front();
}

std::optional<qint64> RateMeter::current() const
{
    const Sample &last = samples_.back();
    if (last.at < kShortest)
        return std::nullopt;
    // Measured from where the window begins: between its oldest sample and
    // the one before, the bytes are taken to have come evenly.
    const Sample &before = samples_.front();
    Duration from = before.at;
    qint64 base = before.received;
    if (last.at - before.at > kWindow) {
        const Sample &next = samples_[1];
        from = last.at - kWindow;
        const double part = double((from - before.at).count()) / double((next.at - before.at).count());
        base = before.received + qint64(double(next.received - before.received) * part);
    }
    if (last.at <= from)
        return std::nullopt;
    return perSecond(last.received - base, last.at - from);
}

std::optional<qint64> RateMeter::average(Duration at, qint64 received)
{
    if (received <= 0)
        return std::nullopt;
    // A body that came within the clock's resolution came at least that fast.
    return perSecond(received, std::max(at, Duration(1)));
}
