#pragma once

#include <QtGlobal>

// The promises of InternetTransfer about the reports of its requests, as a
// small state machine. A component tells it what happens to its request and
// is told whether a report is due, so that the libcurl component and the
// scripted ones of the tests keep the same promises, stated here once:
//  - a report of an earlier request never reaches a newer one;
//  - progress states go out only while the request runs, before
//    icResponseCompleted and before its end;
//  - a request ends with one end report: its own (icError, before the
//    response is complete) or the answer to a Cancel;
//  - a Cancel while the icResponseCompleted handler runs is answered after
//    that handler has returned; a Cancel when idle or after the end does
//    nothing.
class TransferContract {
public:
    enum class Phase {
        Idle,       // no request has been made
        Running,    // progress states go out
        Receiving,  // icResponseCompleted is given: the body is read with GetChunk
        Cancelled,  // cancelled after icResponseCompleted: GetChunk fails
        Ended,      // ended before the response was complete
    };
    enum class Answer {
        None,       // the Cancel is refused: nothing to report
        Now,        // the end report is due (it is always sent queued)
        Deferred,   // due once the icResponseCompleted handler has returned
    };
    // Tells a request from every later one.
    using Request = quint64;

    // Execute: a new request, running.
    Request start();
    bool isCurrent(Request request) const { return phase_ != Phase::Idle && request == current_; }
    Request current() const { return current_; }
    Phase phase() const { return phase_; }

    bool mayReportProgress(Request request) const;
    // The request ended by itself (it failed or was refused) before its
    // response was complete: whether its end report is due.
    bool endedByItself(Request request);
    // The response is complete: whether icResponseCompleted is due. Its
    // handler is taken to run until receivingHandled().
    bool responseCompleted(Request request);
    // The icResponseCompleted handler has returned: whether the answer to a
    // Cancel made meanwhile is due now.
    bool receivingHandled(Request request);
    Answer cancel();

    bool responseAvailable() const { return phase_ == Phase::Receiving || phase_ == Phase::Cancelled; }
    bool bodyReadable() const { return phase_ == Phase::Receiving; }

private:
    Request current_ = 0;
    Phase phase_ = Phase::Idle;
    bool handling_ = false;        // the icResponseCompleted handler runs
    bool answerDeferred_ = false;  // a Cancel waits for that handler
};
