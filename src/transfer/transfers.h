#pragma once

#include "base/memory_bounds.h"
#include "list/download_list.h"
#include "transfer/event_yield.h"
#include "transfer/kept_bodies.h"
#include "transfer/numbers.h"
#include "transfer/output_file.h"
#include "transfer/rate_cell.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

class InternetTransfer;
class MessageSink;

// Starting and stopping the one transfer, and turning the transfer
// component's state reports into the row's texts and the output file.
//
// The running transfer is one value, `active_`; every question about it is
// answered there. The component's Tag shows it as the active-transfer
// marker: empty when idle, otherwise the 1-based position of the row being
// transferred, kept up to date when rows are added, removed or reordered,
// and "0" once that row has been removed (its transfer is then cancelled,
// and the marker names no row until the component reports the end).
class Transfers : public QObject {
    Q_OBJECT
public:
    static constexpr int kChunkSize = MemoryBounds::kChunkBytes;
    // How often bodyProgressed is told while a body arrives.
    static constexpr std::chrono::milliseconds kProgressInterval{250};

    Transfers(DownloadList &list, InternetTransfer &inet, MessageSink &messages, QObject *parent = nullptr);

    void StartDownload(RowId row);
    void StopDownload(RowId row);
    // Asks for the rest of the row's download that broke off, where
    // whyNotContinued() has no objection; the row shows it as any download.
    void ContinueDownload(RowId row);
    // Why the row's download cannot be continued now; nullopt when it can.
    std::optional<QString> whyNotContinued(RowId row) const;
    // What the row has kept of a download that broke off, and the whole
    // file's length; nullopt when nothing.
    std::optional<std::pair<qint64, qint64>> keptOf(RowId row) const;

    EventYield &yield() { return yield_; }
    bool outputFileOpen() const { return file_.isOpen(); }
    // How many Progress texts the receive loop has read as numbers rather
    // than counted on in place (see ProgressCell).
    int progressTextsRead() const { return progress_.textsRead(); }

public Q_SLOTS:
    void itemCheck(RowId row);
    void stateChanged(int state);
    // The window is closing: a running receive loop stops at its next yield.
    void windowClosing();
    // Rows were added, removed or reordered: the marker follows its row.
    void positionsChanged();

Q_SIGNALS:
    // What becomes of a download, for those who tell the user of it beyond
    // the row's cells (the desktop, a screen reader). Connected handlers run
    // inside the receive loop and must not yield.
    //
    // The request for `row` is about to be made.
    void transferStarted(RowId row);
    // A response's body begins; `size` is the file's announced length, 0 when none.
    void bodyStarted(RowId row, qint64 size);
    // `received` bytes of the file are in its hands (for a continued
    // download, what it had before and the rest so far), told about every
    // kProgressInterval and once more when the body is whole.
    void bodyProgressed(RowId row, qint64 received, qint64 size);
    // The transfer of `row` ended with `status`, the row's last status text;
    // `done` when that is "Fertig". Not told for a row that was removed.
    void transferEnded(RowId row, bool done, const QString &status);
    // The transfer of a row that was removed meanwhile has ended: what was
    // shown of it goes, so that nothing of it is seen during the next one.
    void transferDropped();

private:
    // Tells one transfer from any later one, so that a receive loop that
    // resumes after a yield knows whether its transfer is still the one
    // running.
    using Ticket = quint64;

    struct ActiveTransfer {
        Ticket ticket = 0;
        // The row being transferred; none once it has been removed.
        std::optional<RowId> row;
        // Why the program cancelled the transfer itself (the file, a header),
        // where it was not the component that failed.
        std::optional<QString> localFailure;
        // The body arriving: what the file has of it, and its announced length.
        qint64 received = 0;
        qint64 size = 0;
        QString url = {};  // as it was requested
        // A kept body that this transfer continues, until the answer's body
        // begins; it goes back to the kept ones when the transfer ends first.
        std::optional<KeptBodies::Body> resuming = {};
        // What the body arriving can be continued with, once it begins.
        std::optional<Continuation> continuation = {};
        qint64 from = 0;  // what the file had before this answer's body
    };

    bool isRunning(Ticket ticket) const { return active_ && active_->ticket == ticket; }
    void end();
    void showMarker();

    void handleState(RowId row, int state, Ticket ticket);
    void receive(RowId row, Ticket ticket);
    bool mayGoOn(Ticket ticket) const;
    void checkStanding(Ticket ticket) const;
    void endOfTransfer(RowId row, const QString &status);
    void keepBody(RowId row);
    void errorPath(RowId row, Ticket ticket);

    DownloadList &list_;
    InternetTransfer &inet_;
    MessageSink &messages_;
    EventYield yield_;
    OutputFile file_;
    RateCell rateCell_;
    // The Progress cell's count; each body starts it from the "0" written
    // at its start.
    ProgressCell progress_;
    // Tells bodyProgressed while a body arrives; it fires in the receive
    // loop's yields, so the loop itself reads no clock.
    QTimer progressTimer_;
    std::optional<ActiveTransfer> active_;
    KeptBodies kept_;
    Ticket lastTicket_ = 0;
    bool closing_ = false;
};
