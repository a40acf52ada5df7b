// The check box of a row: starting and stopping its transfer, and keeping the
// active-transfer marker on the row being transferred.
#include "base/messages.h"
#include "transfer/internet_transfer.h"
#include "transfer/transfers.h"

Transfers::Transfers(DownloadList &list, InternetTransfer &inet, MessageSink &messages, QObject *parent)
    : QObject(parent), list_(list), inet_(inet), messages_(messages), rateCell_(list)
{
    connect(this, &Transfers::transferStarted, &rateCell_, &RateCell::transferStarted);
    connect(this, &Transfers::bodyStarted, &rateCell_, [this](RowId row) { rateCell_.bodyStarted(row); });
    connect(this, &Transfers::bodyProgressed, &rateCell_,
            [this](RowId row, qint64 received) { rateCell_.bodyProgressed(row, received); });
    connect(this, &Transfers::transferEnded, &rateCell_,
            [this](RowId row, bool done) { rateCell_.transferEnded(row, done); });
    progressTimer_.setInterval(kProgressInterval);
    connect(&progressTimer_, &QTimer::timeout, this, [this] {
        if (active_ && active_->row)
            Q_EMIT bodyProgressed(*active_->row, active_->received, active_->size);
    });
}

void Transfers::itemCheck(RowId row)
{
    runHandler(messages_, [this, row] {
        if (list_.Checked(row))
            StartDownload(row);
        else
            StopDownload(row);
    });
}

void Transfers::StartDownload(RowId row)
{
    if (active_) {
        list_.SetChecked(row, false);  // one transfer at a time
        return;
    }
    const QString url = list_.Text(row);  // fails for a row that is gone, before anything changes
    active_ = ActiveTransfer{++lastTicket_, row, std::nullopt};
    showMarker();  // before Execute, so every report finds its row
    Q_EMIT transferStarted(row);
    inet_.Execute(url, QStringLiteral("GET"));
}

void Transfers::StopDownload(RowId row)
{
    if (active_ && active_->row == row)
        inet_.Cancel();
}

void Transfers::windowClosing()
{
    closing_ = true;
}

void Transfers::end()
{
    progressTimer_.stop();
    active_.reset();
    showMarker();
}

void Transfers::showMarker()
{
    if (!active_)
        inet_.setTag(QString());
    else if (!active_->row)
        inet_.setTag(QStringLiteral("0"));
    else
        inet_.setTag(QString::number(list_.Index(*active_->row)));
}

// Rows were added, removed or reordered. The marker follows the row being
// transferred; when that row is gone, its transfer is cancelled and waits,
// bound to no row, for the component to report the end.
void Transfers::positionsChanged()
{
    if (!active_ || !active_->row)
        return;
    if (list_.Exists(*active_->row)) {
        showMarker();
        return;
    }
    active_->row.reset();
    showMarker();
    inet_.Cancel();
}
