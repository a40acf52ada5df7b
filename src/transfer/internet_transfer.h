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

// A request for the rest of a body that an earlier answer began, with what
// that answer said of its file, so that only a rest of the same file is
// taken (see InternetTransfer::ExecuteRange).
struct RangeRequest {
    qint64 from = 0;           // what the file has: the rest is from here on
    QByteArray overlap;        // its last bytes before `from`, asked for again and compared
    QByteArray etag;           // the earlier answer's strong ETag; empty when it had none
    QByteArray lastModified;   // its Last-Modified, asked with where there is no ETag
    qint64 total = 0;          // its length: the whole file's
    QString scheme;            // what it came over, in lower case ("http", "https")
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
//  - ExecuteRange is a request like Execute's. Its icResponseCompleted comes
//    for an answer that provably continues the file at `from` (GetChunk then
//    hands out the bytes from `from` on, the overlap checked and left out),
//    or for one that is the whole file: the server's own, or the file asked
//    for whole again where the server's answer did not continue it. Which it
//    is, RangeRefused() says.
class InternetTransfer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The active-transfer marker that the download logic keeps here.
    QString Tag() const { return tag_; }
    void setTag(const QString &tag) { tag_ = tag; }

    virtual void Execute(const QString &url, const QString &operation) = 0;
    // A GET for the rest of a body (see above). A component that cannot ask
    // for parts asks for the whole file.
    virtual void ExecuteRange(const QString &url, const RangeRequest &) { Execute(url, QStringLiteral("GET")); }
    // After icResponseCompleted of ExecuteRange: nullopt when the body is the
    // rest from `from` on; otherwise why it is the whole file instead.
    virtual std::optional<QString> RangeRefused() const
    {
        return QStringLiteral("Diese Übertragungskomponente kann nicht fortsetzen");
    }
    // After icResponseCompleted: the scheme of the address that answered
    // (redirects followed), in lower case; empty when not known.
    virtual QString ResponseScheme() const { return QString(); }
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
