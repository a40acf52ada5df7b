// The check box of a row: starting and stopping its transfer, and keeping the
// active-transfer marker on the row being transferred.
#include "base/messages.h"
#include "transfer/internet_transfer.h"
#include "transfer/transfers.h"

#include <cmath>

Transfers::Transfers(DownloadList &list, InternetTransfer &inet, MessageSink &messages, QObject *parent)
    : QObject(parent), list_(list), inet_(inet), messages_(messages)
{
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
    if (!inet_.Tag().isEmpty()) {
        list_.SetChecked(row, false);  // one transfer at a time
        return;
    }
    setMarker(row);  // before Execute, so every report finds its row
    localFailure_.reset();
    ++serial_;
    inet_.Execute(list_.Text(row), QStringLiteral("GET"));
}

void Transfers::StopDownload(RowId row)
{
    if (inet_.Tag().isEmpty())
        return;
    const int index = list_.Index(row);
    if (inet_.Tag().toDouble() != double(index))
        return;
    inet_.Cancel();
}

void Transfers::windowClosing()
{
    closing_ = true;
}

void Transfers::setMarker(RowId row)
{
    activeRow_ = row;
    inet_.setTag(QString::number(list_.Index(row)));
}

void Transfers::clearMarker()
{
    inet_.setTag(QString());
    activeRow_.reset();
    localFailure_.reset();
}

// The row that the marker names: the largest whole position not above it.
std::optional<RowId> Transfers::markedRow() const
{
    bool ok = false;
    const double value = inet_.Tag().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double position = std::floor(value);
    if (position < 1 || position > list_.Count())
        return std::nullopt;
    return list_.Item(int(position));
}

// Rows were added, removed or reordered. The marker follows the row being
// transferred; when that row is gone, its transfer is cancelled and the
// marker ("0") names no row until the component reports the end.
void Transfers::positionsChanged()
{
    if (!activeRow_ || inet_.Tag().isEmpty())
        return;
    if (list_.Exists(*activeRow_)) {
        inet_.setTag(QString::number(list_.Index(*activeRow_)));
        return;
    }
    activeRow_.reset();
    inet_.setTag(QStringLiteral("0"));
    inet_.Cancel();
}
