#pragma once

#include "transfer/internet_transfer.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// A scripted transfer component that keeps the same promises as the libcurl
// one, for long randomized runs without a network:
//  - every report arrives from the event loop, tagged with its request, and
//    a report of an older request never reaches a newer one;
//  - Cancel is answered by exactly one end report, deferred while the
//    icResponseCompleted handler runs, and GetChunk fails once cancelled;
//  - after icResponseCompleted only GetChunk and the answer to a Cancel tell
//    how the request ends; the empty chunk comes only for a whole body.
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
    QByteArray GetChunk(int maxBytes) override;
    QString ResponseInfo() const override { return responseInfo_; }

    // Moves the running request one report on, at random: a progress state,
    // an early end, or the completed response with a random plan. `random`
    // gives a number in [0, bound).
    void advance(const std::function<int(int bound)> &random);
    // A request is under way that advance() can move on.
    bool running() const;

    int strayEnds = 0;  // stray end reports sent so far

private:
    struct Request {
        quint64 generation = 0;
        QByteArray body;
        Plan plan;
        qsizetype position = 0;
        int chunks = 0;                // GetChunk calls so far
        bool reportQueued = false;     // an end or the completed response is on its way
        bool completed = false;        // icResponseCompleted handed over
        bool ended = false;            // its one end report is given or on its way
        bool cancelled = false;
        bool broken = false;
        bool bodyDone = false;
        bool handling = false;         // the icResponseCompleted handler runs
        bool cancelDeferred = false;
    };

    void post(quint64 generation, std::function<void()> report);
    void postAnswer(quint64 generation);
    void postEnd(quint64 generation, int state, const QString &info);
    void postStray(quint64 generation);
    void complete(const Plan &plan);

    std::optional<Request> request_;
    quint64 generation_ = 0;
    QString responseInfo_;
};
