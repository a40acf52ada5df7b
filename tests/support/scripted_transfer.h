#pragma once

#include "base/failure.h"
#include "transfer/internet_transfer.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <deque>
#include <functional>

// A transfer component that does what the test tells it: it records the
// requests and cancels it is given, reports the states the test sends, and
// hands out a scripted body. Nothing here aborts the test run.
class ScriptedTransfer : public InternetTransfer {
    Q_OBJECT
public:
    struct Request {
        QString url;
        QString operation;
        QString tagAtExecute;  // the marker as it was when Execute was called
    };

    void Execute(const QString &url, const QString &operation) override
    {
        requests.push_back({url, operation, Tag()});
    }
    void Cancel() override
    {
        ++cancels;
        if (answerCancelWith >= 0)
            reportLater(answerCancelWith);
    }
    std::optional<QString> GetHeader(const QString &name) override
    {
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return std::nullopt;
    }
    QByteArray GetChunk(int maxBytes) override
    {
        ++chunkRequests;
        if (onChunkRequest)
            onChunkRequest(chunkRequests);
        if (failChunkAt > 0 && chunkRequests >= failChunkAt)
            throw Failure(chunkFailure);
        if (body.empty())
            return {};
        QByteArray chunk = body.front().left(maxBytes);
        body.front().remove(0, chunk.size());
        if (body.front().isEmpty())
            body.pop_front();
        return chunk;
    }
    QString ResponseInfo() const override { return responseInfo; }

    // Reports a state now, as the component's event would.
    void report(int state) { Q_EMIT StateChanged(state); }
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

    std::vector<Request> requests;
    int cancels = 0;
    int answerCancelWith = icDisconnected;  // -1: cancels are not answered
    QHash<QString, QString> headers;
    std::deque<QByteArray> body;
    int chunkRequests = 0;
    int failChunkAt = 0;  // 0: never
    QString chunkFailure = QStringLiteral("Verbindung unterbrochen");
    QString responseInfo = QStringLiteral("HTTP-Fehler 404 Not Found");
    // Runs when GetChunk is called for the n-th time (1-based).
    std::function<void(int)> onChunkRequest;
};
