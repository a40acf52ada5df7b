// The check box of a row: starting and stopping its transfer, and keeping the
// active-transfer marker on the row being transferred.
#include "base/columns.h"
#include "base/memory_bounds.h"
#include "base/messages.h"
#include "transfer/internet_transfer.h"
#include "transfer/transfers.h"

Transfers::Transfers(DownloadList &list, InternetTransfer &inet, MessageSink &messages, QObject *parent)
    : QObject(parent), list_(list), inet_(inet), messages_(messages), rateCell_(list)
{
    connect(this, &Transfers::transferStarted, &rateCell_, &RateCell::transferStarted);
    connect(this, &Transfers::bodyStarted, &rateCell_, [this](RowId row) { rateCell_.bodyStarted(row); });
    // The rate is that of this answer's body, not counting what a continued
    // download had already.
    connect(this, &Transfers::bodyProgressed, &rateCell_, [this](RowId row, qint64 received) {
        rateCell_.bodyProgressed(row, received - (active_ ? active_->from : 0));
    });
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
    kept_.drop(row);  // ticked again, it starts anew
    active_ = ActiveTransfer{++lastTicket_, row, std::nullopt};
    active_->url = url;
    showMarker();  // before Execute, so every report finds its row
    Q_EMIT transferStarted(row);
    inet_.Execute(url, QStringLiteral("GET"));
}

void Transfers::ContinueDownload(RowId row)
{
    if (whyNotContinued(row))
        return;
    KeptBodies::Body body = *kept_.take(row);
    RangeRequest range = body.continuation.request;
    range.from = body.bytes;
    range.overlap = body.file->tail(MemoryBounds::kContinuationOverlapBytes);  // a failure lets the body go
    const QString url = body.url;
    active_ = ActiveTransfer{++lastTicket_, row, std::nullopt};
    active_->url = url;
    active_->resuming = std::move(body);
    showMarker();
    list_.SetChecked(row, true);  // running, as a ticked row is
    Q_EMIT transferStarted(row);
    inet_.ExecuteRange(url, range);
}

std::optional<QString> Transfers::whyNotContinued(RowId row) const
{
    if (active_)
        return active_->row == row ? QStringLiteral("Der Download läuft gerade")
                                   : QStringLiteral("Es läuft gerade ein anderer Download");
    const KeptBodies::Body *body = kept_.find(row);
    if (!body && kept_.madeRoomFor(row))
        return QStringLiteral("Was angekommen war, ist verworfen, da höchstens die %1 zuletzt abgebrochenen Downloads "
                              "aufbewahrt werden")
            .arg(MemoryBounds::kKeptBodies);
    if (!body)
        return QStringLiteral("Es ist nichts aufbewahrt: fortsetzen lässt sich nur ein Download, der abbrach, "
                              "nachdem seine Daten zu kommen begannen");
    if (!body->continuation.refusal.isEmpty())
        return body->continuation.refusal;
    if (list_.Text(row) != body->url || list_.SubItem(row, ColName) != body->file->name())
        return QStringLiteral("Adresse oder Dateiname wurden seit dem Abbruch geändert");
    return std::nullopt;
}

std::optional<std::pair<qint64, qint64>> Transfers::keptOf(RowId row) const
{
    const KeptBodies::Body *body = kept_.find(row);
    if (!body || !body->file)
        return std::nullopt;
    return std::pair(body->bytes, body->continuation.request.total);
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
    kept_.dropUnless([this](RowId row) { return list_.Exists(row); });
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
