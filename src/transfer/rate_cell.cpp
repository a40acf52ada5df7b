#include "transfer/rate_cell.h"

#include "base/columns.h"

RateCell::RateCell(DownloadList &list, QObject *parent) : QObject(parent), list_(list)
{
    // Renewed also while no byte comes, so that a stalled body shows its
    // rate falling.
    timer_.setInterval(kInterval);
    connect(&timer_, &QTimer::timeout, this, &RateCell::renew);
}

void RateCell::transferStarted(RowId row)
{
    timer_.stop();
    row_.reset();
    write(row, QString());  // what an earlier download of the row showed
}

void RateCell::bodyStarted(RowId row)
{
    row_ = row;
    meter_ = RateMeter();
    received_ = 0;
    lastCount_ = RateMeter::Duration(0);
    sinceBody_.start();
    timer_.start();
    write(row, QString());
}

void RateCell::bodyProgressed(RowId row, qint64 received)
{
    if (row_ != row)
        return;
    received_ = received;
    lastCount_ = sinceBody();
    meter_.sample(lastCount_, received);
}

void RateCell::transferEnded(RowId row, bool done)
{
    timer_.stop();
    const bool hadBody = row_ == row;
    row_.reset();
    const std::optional<qint64> average = RateMeter::average(sinceBody(), received_);
    write(row, done && hadBody && average ? QString::number(*average) : QString());
}

RateMeter::Duration RateCell::sinceBody() const
{
    return std::chrono::duration_cast<RateMeter::Duration>(std::chrono::nanoseconds(sinceBody_.nsecsElapsed()));
}

void RateCell::renew()
{
    if (!row_ || !list_.Exists(*row_)) {
        timer_.stop();
        return;
    }
    // No count for a while: the body stalls, and nothing came since.
    const RateMeter::Duration now = sinceBody();
    if (now - lastCount_ >= kInterval)
        meter_.sample(now, received_);
    const std::optional<qint64> rate = meter_.current();
    write(*row_, rate ? QString::number(*rate) : QString());
}

void RateCell::write(RowId row, const QString &text)
{
    if (list_.Exists(row) && list_.SubItem(row, ColCPS) != text)
        list_.SetSubItem(row, ColCPS, text);
}
