#pragma once

#include "base/failure.h"
#include "transfer/internet_transfer.h"
#include "transfer/transfer_contract.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>

// A transfer component that does what the test tells it: it records the
// requests and cancels it is given, reports the states the test sends (also
// those that a real component would not send, such as reports while idle),
// and hands out a scripted body. What it does by itself, answering a Cancel
// and refusing GetChunk, follows the component's contract. Nothing here
// aborts the test run.
class ScriptedTransfer : public InternetTransfer {
    Q_OBJECT
public:
    struct Request {
        QString url;
        QString operation;
        QString tagAtExecute;  // the marker as it was when Execute was called
        std::optional<RangeRequest> range;  // for ExecuteRange
    };

    void Execute(const QString &url, const QString &operation) override
    {
        requests.push_back({url, operation, Tag(), std::nullopt});
        contract.start();
    }
    // The test decides what the answer is: the rest (rangeRefused empty) or
    // the whole file, and scripts its body accordingly.
    void ExecuteRange(const QString &url, const RangeRequest &range) override
    {
        requests.push_back({url, QStringLiteral("GET"), Tag(), range});
        contract.start();
    }
    std::optional<QString> RangeRefused() const override { return rangeRefused; }
    QString ResponseScheme() const override { return scheme; }
    // Every call is counted; only those that the contract accepts are answered.
    void Cancel() override
    {
        ++cancels;
        if (contract.cancel() == TransferContract::Answer::Now)
            answerCancel();
    }
    std::optional<QString> GetHeader(const QString &name) override
    {
        if (!contract.responseAvailable())
            return std::nullopt;
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return std::nullopt;
    }
    BodyBytes GetChunk(int maxBytes) override
    {
        ++chunkRequests;
        if (onChunkRequest)
            onChunkRequest(chunkRequests);
        if (!contract.bodyReadable())
            throw Failure(QStringLiteral("Es liegt kein Antwortinhalt vor"));
        if (failChunkAt > 0 && chunkRequests >= failChunkAt)
            throw Failure(chunkFailure);
        if (body.empty())
            return {};
        QByteArray chunk = body.front().left(maxBytes);
        body.front().remove(0, chunk.size());
        if (body.front().isEmpty())
            body.pop_front();
        return BodyBytes::copyOf(chunk);
    }
    QString ResponseInfo() const override { return responseInfo; }

    // Reports a state now, as the component's event would. The response
    // completed by icResponseCompleted has its Cancel answered after the
    // handler.
    void report(int state)
    {
        const TransferContract::Request request = contract.current();
        if (state == icDisconnected || state == icError)
            contract.endedByItself(request);
        const bool receiving = state == icResponseCompleted && contract.responseCompleted(request);
        const QPointer<ScriptedTransfer> alive(this);
        Q_EMIT StateChanged(state);
        if (receiving && alive && contract.receivingHandled(request))
            answerCancel();
    }
    // Reports a state from the event loop, after the current handler.
    void reportLater(int state)
    {
        QMetaObject::invokeMethod(this, [this, state] { report(state); }, Qt::QueuedConnection);
    }
    // Sets the body to `size` bytes of a repeating pattern, in pieces of `piece`.
    void setBody(const QByteArray &bytes, int piece = 1024)
    {
        body.clear();
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            body.push_back(bytes.mid(at, piece));
    }

    // The one answer to an accepted Cancel, from the event loop, for the
    // request that was cancelled only.
    void answerCancel()
    {
        if (answerCancelWith < 0)
            return;
        const TransferContract::Request request = contract.current();
        const int state = answerCancelWith;
        QMetaObject::invokeMethod(
            this, [this, request, state] {
                if (contract.isCurrent(request))
                    report(state);
            },
            Qt::QueuedConnection);
    }

    TransferContract contract;
    std::vector<Request> requests;
    int cancels = 0;
    int answerCancelWith = icDisconnected;  // -1: cancels are not answered
    QHash<QString, QString> headers;
    std::optional<QString> rangeRefused;
    QString scheme = QStringLiteral("http");
    std::deque<QByteArray> body;
    int chunkRequests = 0;
    int failChunkAt = 0;  // 0: never
    QString chunkFailure = QStringLiteral("Verbindung unterbrochen");
    QString responseInfo = QStringLiteral("HTTP-Fehler 404 Not Found");
    // Runs when GetChunk is called for the n-th time (1-based).
    std::function<void(int)> onChunkRequest;
};
