#pragma once

#include "base/body_storage.h"

#include <QObject>
#include <QString>
#include <optional>

// The connection states that the transfer component reports.
enum TransferState : int {
    icNone = 0,
    icHostResolvingHost = 1,
    icHostResolved = 2,
    icConnecting = 3,
    icConnected = 4,
    icRequesting = 5,
    icRequestSent = 6,
    icReceivingResponse = 7,
    icResponseReceived = 8,
    icDisconnecting = 9,
    icDisconnected = 10,
    icError = 11,
    icResponseCompleted = 12,
};

// The Internet transfer component `Inet1`: one HTTP request at a time, run in
// the background, its progress reported through StateChanged on the thread
// that owns the component.
//
// Contract that the download logic relies on (the rules for the reports are
// TransferContract's, which every component follows):
//  - Execute returns at once; every outcome, a refused request included, is
//    reported through StateChanged. Notifications of an earlier request never
//    arrive after a newer Execute.
//  - Cancel on a running request is answered with one end report, state
//    icDisconnected (or icError when the request had failed already), queued,
//    never emitted from inside Cancel itself. A Cancel made while the
//    icResponseCompleted notification is still being handled is answered
//    after that handler has returned, so the receive loop sees its failing
//    GetChunk first. Cancel when idle does nothing.
//  - icResponseCompleted comes only for a success answer that stands for the
//    whole resource; its GetHeader("Content-Length") is the length the body
//    is checked against, and absent when there is none (chunked, or ended by
//    closing).
//  - After icResponseCompleted, GetChunk hands out the body in order and then
//    an empty view, only once the body is known to be whole. It throws
//    Failure when the body broke off, stalled or was cancelled.
class InternetTransfer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The active-transfer marker that the download logic keeps here.
    QString Tag() const { return tag_; }
    void setTag(const QString &tag) { tag_ = tag; }

    virtual void Execute(const QString &url, const QString &operation) = 0;
    virtual void Cancel() = 0;
    // A header of the final response; nullopt when the response has none.
    virtual std::optional<QString> GetHeader(const QString &name) = 0;
    // At most maxBytes of the body, as a view of the component's storage.
    virtual BodyBytes GetChunk(int maxBytes) = 0;
    // The report on the failed request, read on icError.
    virtual QString ResponseInfo() const = 0;

Q_SIGNALS:
    void StateChanged(int state);

private:
    QString tag_;
};
