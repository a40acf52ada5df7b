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

// The window closes while a receive loop yields: the loop stops quietly.
struct WindowClosing {};
}

void Transfers::stateChanged(int state)
{
    if (!active_)
        return;  // no transfer: late reports are ignored
    if (!active_->row) {
        // The row being transferred was removed: its end still frees the slot.
        if (state == icDisconnected || state == icError) {
            file_.closeQuietly();
            end();
            Q_EMIT transferDropped();
        }
        return;
    }
    const RowId row = *active_->row;
    const Ticket ticket = active_->ticket;
    try {
        handleState(row, state, ticket);
    } catch (const WindowClosing &) {
        file_.closeQuietly();
    } catch (const ComponentFailure &) {
        errorPath(row, ticket);
    } catch (const Failure &failure) {
        if (isRunning(ticket))
            active_->localFailure = failure.description();
        errorPath(row, ticket);
    }
}

void Transfers::handleState(RowId row, int state, Ticket ticket)
{
    switch (state) {
    case icDisconnected:
        endOfTransfer(row, StatusText::Disconnected);
        return;
    case icError:
        endOfTransfer(row, inet_.ResponseInfo());
        return;
    case icResponseCompleted:
        receive(row, ticket);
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
    const QString text = active_->localFailure && status == StatusText::Disconnected
        ? StatusText::ReceiveError + QStringLiteral(": ") + *active_->localFailure
        : status;
    list_.SetSubItem(row, ColStatus, text);
    keepBody(row);
    end();
    list_.SetChecked(row, false);
    Q_EMIT transferEnded(row, false, text);
}

// A body that broke off is kept for its row, to be continued; a kept one
// that a continuation did not reach goes back as it was. Where the answer
// does not allow continuing, only why is kept.
void Transfers::keepBody(RowId row)
{
    std::unique_ptr<OutputTarget> file = file_.closeKeeping();
    if (active_->resuming) {
        kept_.keep(std::move(*active_->resuming));
        return;
    }
    const qint64 bytes = file ? file->size() : 0;
    if (bytes <= 0 || !active_->continuation || closing_)
        return;
    if (!active_->continuation->refusal.isEmpty())
        file.reset();
    kept_.keep({row, std::move(file), bytes, active_->url, *active_->continuation});
}

bool Transfers::mayGoOn(Ticket ticket) const
{
    return !closing_ && isRunning(ticket);
}

// Where a receive loop stands after other handlers have run: the window may
// be closing, and an end reported meanwhile has closed the slot, which may
// even hold a newer transfer's file by now that this loop must not reach.
void Transfers::checkStanding(Ticket ticket) const
{
    if (closing_)
        throw WindowClosing();
    if (!isRunning(ticket))
        throw Failure(QStringLiteral("Die Übertragung wurde bereits beendet"));
}

void Transfers::receive(RowId row, Ticket ticket)
{
    // A continued download goes on with what it kept where the answer is the
    // rest; where it is the whole file instead, it starts anew and says why.
    std::optional<KeptBodies::Body> kept = std::exchange(active_->resuming, std::nullopt);
    const std::optional<QString> anew = kept ? inet_.RangeRefused() : std::nullopt;
    if (anew)
        kept.reset();
    list_.SetSubItem(row, ColStatus, anew ? StatusText::startedAnew(*anew) : StatusText::Receiving);
    list_.SetGhosted(row, true);

    // A response without a length (chunked, or ended by closing) is fine;
    // a length that is there but no number is not.
    qint64 size = 0;
    if (const std::optional<QString> length = inet_.GetHeader(QStringLiteral("Content-length")))
        size = parseContentLength(*length);
    const qint64 from = kept ? kept->bytes : 0;
    if (kept)
        size = kept->continuation.request.total;
    list_.SetSubItem(row, ColSize, size == 0 ? CellText::UnknownSize : QString::number(size));
    // Counted from what the file has: nothing, as the size is new (a row
    // ticked again after a cancel would otherwise count on from what the
    // earlier body left), or what a continued download kept.
    list_.SetSubItem(row, ColProgress, QString::number(from));
    list_.SetContinuedFrom(row, from);

    if (kept) {
        active_->continuation = kept->continuation;
        file_.open(std::move(kept->file));
    } else {
        active_->continuation = Continuation::of(inet_, size);
        file_.open(list_.SubItem(row, ColName));
    }
    active_->from = from;
    active_->received = from;
    active_->size = size;
    Q_EMIT bodyStarted(row, size);
    progressTimer_.start();
    // A body that is soon whole then gets no turn of the event loop before
    // its end: a turn would paint what its start changed, and the end
    // paints that again at once.
    yield_.begin();
    // Waits for the file's writer keep the window alive.
    const OutputFile::EventWait runEvents = [this, ticket] {
        yield_.waitForEvents();
        return mayGoOn(ticket);
    };
    for (;;) {
        BodyBytes chunk;
        try {
            chunk = inet_.GetChunk(kChunkSize);
        } catch (const Failure &failure) {
            // GetChunk runs events while it waits for the body: its failure
            // belongs to this transfer only if the loop still stands.
            checkStanding(ticket);
            throw ComponentFailure(failure.description());
        }
        yield_();
        // So is the writer at the end, for as long as the window's events
        // may wait anyway: for a small file, a paint of the state between
        // costs more than the whole download.
        if (chunk.isEmpty())
            file_.waitUntilWritten(runEvents, yield_.patience());
        else
            file_.waitForRoom(runEvents);
        checkStanding(ticket);
        file_.write(chunk);
        list_.SetSubItem(row, ColProgress, progress_.add(list_.SubItem(row, ColProgress), chunk.size()));
        if (chunk.isEmpty())
            break;
        active_->received += chunk.size();
    }
    file_.close();
    Q_EMIT bodyProgressed(row, active_->received, size);
    list_.SetSubItem(row, ColStatus, StatusText::Done);
    end();
    list_.SetChecked(row, false);
    Q_EMIT transferEnded(row, true, StatusText::Done);
}

// After any failure: say so, cancel the request and untick the row. Closing
// the file and freeing the slot is left to the end report that answers the
// cancel. Nothing is written to a row that has been removed meanwhile, and a
// transfer that has ended or lost its row (cancelled then) is not cancelled.
void Transfers::errorPath(RowId row, Ticket ticket)
{
    if (list_.Exists(row))
        list_.SetSubItem(row, ColStatus, StatusText::ReceiveError);
    if (isRunning(ticket) && active_->row == row)
        inet_.Cancel();
    if (list_.Exists(row))
        list_.SetChecked(row, false);
}
