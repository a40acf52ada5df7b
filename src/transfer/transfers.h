#pragma once

#include "list/download_list.h"
#include "transfer/event_yield.h"
#include "transfer/output_file.h"

#include <QObject>
#include <optional>

class InternetTransfer;
class MessageSink;

// Starting and stopping the one transfer, and turning the transfer
// component's state reports into the row's texts and the output file.
//
// The active-transfer marker is the component's Tag: empty when idle,
// otherwise the 1-based position of the row being transferred. It is kept
// on that row when rows are added, removed or reordered; when the row itself
// is removed its transfer is cancelled and the marker names no row.
class Transfers : public QObject {
    Q_OBJECT
public:
    static constexpr int kChunkSize = 1024;

    Transfers(DownloadList &list, InternetTransfer &inet, MessageSink &messages, QObject *parent = nullptr);

    void StartDownload(RowId row);
    void StopDownload(RowId row);

    EventYield &yield() { return yield_; }
    bool outputFileOpen() const { return file_.isOpen(); }

public Q_SLOTS:
    void itemCheck(RowId row);
    void stateChanged(int state);
    // The window is closing: a running receive loop stops at its next yield.
    void windowClosing();
    // Rows were added, removed or reordered: the marker follows its row.
    void positionsChanged();

private:
    std::optional<RowId> markedRow() const;
    void setMarker(RowId row);
    void clearMarker();
    void handleState(RowId row, int state);
    void receive(RowId row);
    void endOfTransfer(RowId row, const QString &status);
    void errorPath(RowId row, quint64 serial);

    DownloadList &list_;
    InternetTransfer &inet_;
    MessageSink &messages_;
    EventYield yield_;
    OutputFile file_;
    std::optional<RowId> activeRow_;   // the row the marker stays on
    quint64 serial_ = 0;               // counts transfers, so a loop knows its own
    std::optional<QString> localFailure_;  // why the error path cancelled, if not the component
    bool closing_ = false;
};
