// The transfer component's state reports: status texts, receiving the body
// into the output file, and the ends of a transfer.
#include "base/cell_texts.h"
#include "base/columns.h"
#include "base/messages.h"
#include "transfer/internet_transfer.h"
#include "transfer/numbers.h"
#include "transfer/status_texts.h"
#include "transfer/transfers.h"

namespace {
// A failure that the component reported itself (a failing GetChunk): it
// names the cause again when it answers the cancel.
struct ComponentFailure : Failure {
    using Failure::Failure;
};
}

void Transfers::stateChanged(int state)
{
    if (inet_.Tag().isEmpty())
        return;  // no transfer: late reports are ignored
    const std::optional<RowId> row = markedRow();
    if (!row) {
        // The row being transferred was removed: its end still frees the slot.
        if (state == icDisconnected || state == icError) {
            file_.closeQuietly();
            clearMarker();
        }
        return;
    }
    const quint64 serial = serial_;
    try {
        handleState(*row, state);
    } catch (const ComponentFailure &) {
        errorPath(*row, serial);
    } catch (const Failure &failure) {
        localFailure_ = failure.description();
        errorPath(*row, serial);
    }
}

void Transfers::handleState(RowId row, int state)
{
    switch (state) {
    case icDisconnected:
        endOfTransfer(row, StatusText::Disconnected);
        return;
    case icError:
        endOfTransfer(row, inet_.ResponseInfo());
        return;
    case icResponseCompleted:
        receive(row);
        return;
    default:
        if (const std::optional<QString> text = statusTextFor(state))
            list_.SetSubItem(row, ColStatus, *text);
        return;
    }
}

void Transfers::endOfTransfer(RowId row, const QString &status)
{
    // A transfer that the program itself cancelled because of a failure of
    // its own (the file, a header) says so, rather than that it was cancelled.
    const QString text = localFailure_ && status == StatusText::Disconnected
        ? StatusText::ReceiveError + QStringLiteral(": ") + *localFailure_
        : status;
    list_.SetSubItem(row, ColStatus, text);
    file_.closeQuietly();
    clearMarker();
    list_.SetChecked(row, false);
}

void Transfers::receive(RowId row)
{
    const quint64 serial = serial_;
    list_.SetSubItem(row, ColStatus, StatusText::Receiving);
    list_.SetGhosted(row, true);

    // A response without a length (chunked, or ended by closing) is fine;
    // a length that is there but no number is not.
    qint64 size = 0;
    if (const std::optional<QString> length = inet_.GetHeader(QStringLiteral("Content-length")))
        size = parseContentLength(*length);
    list_.SetSubItem(row, ColSize, size == 0 ? CellText::UnknownSize : QString::number(size));

    file_.open(list_.SubItem(row, ColName));
    for (;;) {
        QByteArray chunk;
        try {
            chunk = inet_.GetChunk(kChunkSize);
        } catch (const Failure &failure) {
            if (closing_) {
                file_.closeQuietly();
                return;
            }
            throw ComponentFailure(failure.description());
        }
        yield_();
        // A disk slower than the network: wait for the writer with the
        // window alive rather than letting buffered data pile up; after the
        // last chunk, until it has written everything, so that closing the
        // file does not hold up the window.
        if (chunk.isEmpty())
            file_.handOver();
        while ((file_.isBackedUp() || (chunk.isEmpty() && file_.isWriting())) && !closing_)
            yield_.waitForEvents();
        if (closing_) {
            file_.closeQuietly();
            return;
        }
        // An end reported while yielding has closed the slot; it may even
        // hold a newer transfer's file by now, which this chunk must not reach.
        if (serial != serial_ || inet_.Tag().isEmpty())
            throw Failure(QStringLiteral("Die Übertragung wurde bereits beendet"));
        file_.write(chunk);
        list_.SetSubItem(row, ColProgress, addToProgress(list_.SubItem(row, ColProgress), chunk.size()));
        if (chunk.isEmpty())
            break;
    }
    file_.close();
    list_.SetSubItem(row, ColStatus, StatusText::Done);
    clearMarker();
    list_.SetChecked(row, false);
}

// After any failure: say so, cancel the request and untick the row. Closing
// the file and freeing the slot is left to the end report that answers the
// cancel. Nothing is written to a row that has been removed meanwhile.
void Transfers::errorPath(RowId row, quint64 serial)
{
    if (list_.Exists(row))
        list_.SetSubItem(row, ColStatus, StatusText::ReceiveError);
    // A transfer whose row was removed has been cancelled already.
    if (serial == serial_ && activeRow_ == row)
        inet_.Cancel();
    if (list_.Exists(row))
        list_.SetChecked(row, false);
}
