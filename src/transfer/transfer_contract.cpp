/*
 * Keeps the phase of the newest request and answers, for each event, whether a report is due.
 * Requests carry rising numbers, so an event of an earlier one is refused by comparison. Two flags
 * carry a Cancel made inside the icResponseCompleted handler over to receivingHandled().
 */
#include "transfer/transfer_contract.h"

TransferContract::Request TransferContract::start()
{
    phase_ = Phase::Running;
    // A request begun inside the old one's handler must not inherit its deferred Cancel, or its
    // own receivingHandled() would call for an answer without a Cancel.
    handling_ = answerDeferred_ = false;
    return ++current_;
}

bool TransferContract::mayReportProgress(Request request) const
{
    return isCurrent(request) && phase_ == Phase::Running;
}

bool TransferContract::endedByItself(Request request)
{
    if (!mayReportProgress(request))
        return false;  // after icResponseCompleted the end shows in GetChunk and in the answer to Cancel
    phase_ = Phase::Ended;
    return true;
}

bool TransferContract::responseCompleted(Request request)
{
    if (!mayReportProgress(request))
        return false;
    phase_ = Phase::Receiving;
    handling_ = true;
    return true;
}

bool TransferContract::receivingHandled(Request request)
{
    if (!isCurrent(request))
        return false;  // a newer request began inside the handler
    handling_ = false;
    const bool due = answerDeferred_;
    answerDeferred_ = false;
    return due;
}

TransferContract::Answer TransferContract::cancel()
{
    switch (phase_) {
    case Phase::Idle:
    case Phase::Cancelled:
    case Phase::Ended:
        return Answer::None;
    case Phase::Running:
        phase_ = Phase::Ended;
        return Answer::Now;
    case Phase::Receiving:
        // A second Cancel finds this phase and gets None, so the end is answered once.
        phase_ = Phase::Cancelled;
        answerDeferred_ = handling_;
        return handling_ ? Answer::Deferred : Answer::Now;
    }
    return Answer::None;
}
