#include "support/soak_transfer.h"

#include "base/failure.h"
#include "support/patterns.h"

#include <QCoreApplication>
#include <QPointer>
#include <array>

namespace {
const QString kCancelled = QStringLiteral("Die Übertragung wurde abgebrochen");
const QString kBroken = QStringLiteral("Verbindung unterbrochen");

// FNV-1a over the UTF-16 code units: the same body for a URL in every run.
quint32 urlHash(const QString &url)
{
    quint32 hash = 2166136261u;
    for (const QChar c : url) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}
}

QByteArray SoakTransfer::bodyFor(const QString &url)
{
    // Sizes around the chunk size, and one beyond what the output file collects.
    static constexpr std::array<qsizetype, 12> kSizes{0, 1, 100, 1023, 1024, 1025, 2500, 4096, 10000, 20000, 40000, 1100000};
    const quint32 hash = urlHash(url);
    // The large body only where the URL asks for it, so that the run stays quick.
    const qsizetype size = url.contains(QLatin1String("large")) ? kSizes.back() : kSizes[hash % (kSizes.size() - 1)];
    return patternBytes(size, int(hash & 0x7fffffff));
}

void SoakTransfer::Execute(const QString &url, const QString &operation)
{
    request_ = Request();
    request_->id = contract_.start();
    request_->body = bodyFor(url);
    request_->rest = BodyBytes::copyOf(request_->body);
    responseInfo_.clear();
    // A request that cannot start ends like a failed one, reported from the
    // event loop as the real component does.
    if (url.isEmpty() || operation != QLatin1String("GET")) {
        request_->reportQueued = true;
        postEnd(request_->id, icError, QStringLiteral("Die Adresse ist leer oder ungültig"));
    }
}

void SoakTransfer::Cancel()
{
    if (contract_.cancel() == TransferContract::Answer::Now)
        postAnswer(request_->id);
}

std::optional<QString> SoakTransfer::GetHeader(const QString &name)
{
    if (!contract_.responseAvailable() || name.compare(QLatin1String("Content-length"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    switch (request_->plan.length) {
    case Plan::Length::Exact: return QString::number(request_->body.size());
    case Plan::Length::Missing: return std::nullopt;
    case Plan::Length::Zero: return QStringLiteral("0");
    case Plan::Length::Garbage: return QStringLiteral("12abc");
    }
    return std::nullopt;
}

BodyBytes SoakTransfer::GetChunk(int maxBytes)
{
    if (!contract_.responseAvailable())
        throw Failure(QStringLiteral("Es liegt keine Antwort vor"));
    const RequestId id = request_->id;
    const int chunk = ++request_->chunks;
    const Plan plan = request_->plan;
    if (plan.waitEvery > 0 && chunk % plan.waitEvery == 0) {
        // Waiting for more of the body runs the events, as a slow server
        // makes the real component do.
        QCoreApplication::processEvents();
        if (!contract_.isCurrent(id))
            throw Failure(kCancelled);
    }
    if (plan.strayEndAtChunk == chunk)
        postStray(id);
    if (!contract_.bodyReadable())
        throw Failure(kCancelled);
    Request &r = *request_;
    if (r.bodyDone)
        return {};
    if (plan.breakAt && r.position >= *plan.breakAt && r.position < r.body.size()) {
        r.broken = true;
        throw Failure(kBroken);
    }
    qsizetype n = std::min({qsizetype(maxBytes), qsizetype(plan.piece), r.body.size() - r.position});
    if (plan.breakAt)
        n = std::min(n, *plan.breakAt - r.position);
    if (r.position >= r.body.size()) {
        r.bodyDone = true;
        return {};
    }
    r.position += n;
    return r.rest.takeFront(n);
}

void SoakTransfer::advance(const std::function<int(int)> &random)
{
    if (!running())
        return;
    Request &r = *request_;
    const int roll = random(100);
    if (roll < 55) {
        // Every state value, the unknown ones and those without a text included.
        static constexpr std::array<int, 13> kStates{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, -1, 1000};
        const int state = kStates[size_t(random(int(kStates.size())))];
        post(r.id, [this, id = r.id, state] {
            if (contract_.mayReportProgress(id))
                Q_EMIT StateChanged(state);
        });
    } else if (roll < 62) {
        r.reportQueued = true;
        postEnd(r.id, icDisconnected, QString());
    } else if (roll < 70) {
        r.reportQueued = true;
        postEnd(r.id, icError, QStringLiteral("HTTP-Fehler 404 Not Found"));
    } else {
        Plan plan;
        const int length = random(100);
        plan.length = length < 70 ? Plan::Length::Exact
            : length < 85         ? Plan::Length::Missing
            : length < 95         ? Plan::Length::Zero
                                  : Plan::Length::Garbage;
        if (random(4) == 0)
            plan.breakAt = random(int(r.body.size()) + 1);
        static constexpr std::array<int, 4> kPieces{1024, 700, 1, 5000};
        plan.piece = kPieces[size_t(random(int(kPieces.size())))];
        if (random(5) == 0)
            plan.waitEvery = 1 + random(4);
        if (random(30) == 0)
            plan.strayEndAtChunk = 1 + random(4);
        r.reportQueued = true;
        post(r.id, [this, id = r.id, plan] { complete(id, plan); });
    }
}

bool SoakTransfer::running() const
{
    return request_ && contract_.phase() == TransferContract::Phase::Running && !request_->reportQueued;
}

void SoakTransfer::post(RequestId id, std::function<void()> report)
{
    QMetaObject::invokeMethod(
        this,
        [this, id, report = std::move(report)] {
            if (contract_.isCurrent(id))
                report();
        },
        Qt::QueuedConnection);
}

// The one answer to a Cancel.
void SoakTransfer::postAnswer(RequestId id)
{
    post(id, [this] {
        const bool broken = request_->broken;
        responseInfo_ = broken ? kBroken : QString();
        Q_EMIT StateChanged(broken ? icError : icDisconnected);
    });
}

// An end that the server caused; a Cancel accepted meanwhile answers instead.
void SoakTransfer::postEnd(RequestId id, int state, const QString &info)
{
    post(id, [this, id, state, info] {
        if (!contract_.endedByItself(id))
            return;
        responseInfo_ = info;
        Q_EMIT StateChanged(state);
    });
}

// A report that the real component never sends: an end while the body is
// being read. The download logic must cope with it all the same.
void SoakTransfer::postStray(RequestId id)
{
    post(id, [this] {
        if (!contract_.bodyReadable())
            return;
        ++strayEnds;
        Q_EMIT StateChanged(icDisconnected);
    });
}

void SoakTransfer::complete(RequestId id, const Plan &plan)
{
    if (!contract_.responseCompleted(id))
        return;  // cancelled while the report was on its way
    request_->plan = plan;
    const QPointer<SoakTransfer> alive(this);
    Q_EMIT StateChanged(icResponseCompleted);
    if (alive && contract_.receivingHandled(id))
        postAnswer(id);
}
