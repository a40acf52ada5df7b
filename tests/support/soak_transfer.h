#pragma once

#include "transfer/internet_transfer.h"
#include "transfer/transfer_contract.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// A scripted transfer component that keeps the same promises as the libcurl
// one (TransferContract), for long randomized runs without a network: every
// report arrives from the event loop, GetChunk fails once cancelled, and the
// empty chunk comes only for a whole body. Now and then it breaks the
// contract on purpose with a stray end report while the body is read.
// The test moves each request on with advance(); what the "server" sends for
// a URL is bodyFor(url), the same every time.
class SoakTransfer : public InternetTransfer {
    Q_OBJECT
public:
    // How the response of a request goes, picked by advance() at random.
    struct Plan {
        enum class Length { Exact, Missing, Zero, Garbage };
        Length length = Length::Exact;
        std::optional<qsizetype> breakAt;  // the body breaks off after this many bytes
        int piece = 1024;                  // at most this much per GetChunk
        int waitEvery = 0;                 // every n-th GetChunk waits, running events
        int strayEndAtChunk = 0;           // a stray end report arrives while receiving
    };

    // The body that the server sends for url; deterministic.
    static QByteArray bodyFor(const QString &url);

    void Execute(const QString &url, const QString &operation) override;
    void Cancel() override;
    std::optional<QString> GetHeader(const QString &name) override;
    BodyBytes GetChunk(int maxBytes) override;
    QString ResponseInfo() const override { return responseInfo_; }

    // Moves the running request one report on, at random: a progress state,
    // an early end, or the completed response with a random plan. `random`
    // gives a number in [0, bound).
    void advance(const std::function<int(int bound)> &random);
    // A request is under way that advance() can move on.
    bool running() const;

    int strayEnds = 0;  // stray end reports sent so far

private:
    using RequestId = TransferContract::Request;

    // The body's side of the current request; its phase is the contract's.
    struct Request {
        RequestId id = 0;
        QByteArray body;
        BodyBytes rest;  // the body from `position` on, handed out as views of one block, as the real component does
        Plan plan;
        qsizetype position = 0;
        int chunks = 0;                // GetChunk calls so far
        bool reportQueued = false;     // an end or the completed response is on its way
        bool broken = false;
        bool bodyDone = false;
    };

    void post(RequestId id, std::function<void()> report);
    void postAnswer(RequestId id);
    void postEnd(RequestId id, int state, const QString &info);
    void postStray(RequestId id);
    void complete(RequestId id, const Plan &plan);

    TransferContract contract_;
    std::optional<Request> request_;
    QString responseInfo_;
};
