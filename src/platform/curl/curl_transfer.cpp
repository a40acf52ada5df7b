// The transfer component: one request at a time on a thread of its own,
// reported to the owner's thread as queued events of that request only.
#include "platform/curl/curl_transfer.h"

#include "platform/curl/curl_handles.h"
#include "platform/curl/curl_job.h"
#include "platform/curl/curl_request.h"
#include "base/failure.h"
#include "platform/curl/transfer_errors.h"

#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// The window side takes the body from the shared buffer in blocks this large
// and serves GetChunk from its own copy, so the lock is taken seldom.
constexpr qsizetype kBlockSize = 64 * 1024;
// The exit code with which a wake ends GetChunk's local event loop; any other
// end of that loop is the application quitting.
constexpr int kWakeCode = 0x7b5e;

// One GetChunk waiting for the body, in a local event loop.
struct BodyWait {
    QEventLoop loop;
    bool woken = false;
};

// What a transfer thread tells the owner's thread.
struct Note {
    enum class Kind { State, Completed, Ended, Exited, Wake };
    Kind kind = Kind::Wake;
    quint64 generation = 0;
    int state = 0;
    ResponseHead head;
};
}

struct CurlTransfer::State {
    class Notifier;
    struct Worker {
        std::shared_ptr<CurlJob> job;
        std::thread thread;
    };

    explicit State(CurlTransfer &owner) : owner(owner) {}

    void execute(const QString &url, const QString &operation);
    void cancel();
    QByteArray chunk(int maxBytes);
    void shutDown();

    void startWorker(const std::shared_ptr<CurlJob> &job);
    void refuse(const std::shared_ptr<CurlJob> &job, const QString &report);
    void retireCurrent();
    void reapExited();
    void waitForBody();
    void wakeReaders();
    void postEndReport(quint64 gen, const std::optional<QString> &failure);

    // Any thread: queues a note and rings for its delivery. The note travels
    // under this component's own lock rather than inside a Qt event, so that
    // the hand-over is plain to see for a race checker.
    void pushNote(Note note);
    void deliverNote();

    // Arrivals from the transfer thread, on the owner's thread.
    void onState(quint64 gen, int state);
    void onCompleted(quint64 gen, const ResponseHead &head);
    void onEnded(quint64 gen);

    CurlTransfer &owner;
    std::chrono::milliseconds timeout{kDefaultRequestTimeout};
    QByteArray userAgent;
    quint64 generation = 0;  // counts requests; events carry the one they belong to
    std::optional<Worker> current;
    std::vector<Worker> retired;  // given up, joined once they have exited

    // The current request as the owner's thread sees it.
    bool completed = false;  // 12 delivered
    bool ended = false;      // its one end report is given or on its way
    bool cancelled = false;
    bool bodyDone = false;   // the empty chunk was handed out
    bool cancelDeferred = false;
    std::optional<QString> failureAtCancel;
    std::optional<quint64> handlingCompletedOf;  // whose 12 handler is running
    ResponseHead head;
    QByteArray block;  // taken from the buffer, not yet handed out
    qsizetype blockPos = 0;
    QString responseInfo;
    std::vector<BodyWait *> waits;

    std::mutex notesMutex;
    std::deque<Note> notes;
};

// Turns a transfer thread's reports into notes for the owner's thread,
// tagged with the request's generation; stale ones are dropped on arrival.
class CurlTransfer::State::Notifier : public RequestObserver {
public:
    Notifier(State &state, quint64 generation) : state_(state), generation_(generation) {}

    void stateReached(int value) override { state_.pushNote({Note::Kind::State, generation_, value, {}}); }
    void responseCompleted(const ResponseHead &head) override
    {
        state_.pushNote({Note::Kind::Completed, generation_, 0, head});
    }
    void requestEnded() override { state_.pushNote({Note::Kind::Ended, generation_, 0, {}}); }
    void threadExited() { state_.pushNote({Note::Kind::Exited, generation_, 0, {}}); }

private:
    State &state_;  // outlives every transfer thread: the destructor joins them
    const quint64 generation_;
};

void CurlTransfer::State::execute(const QString &url, const QString &operation)
{
    reapExited();
    retireCurrent();
    ++generation;
    completed = ended = cancelled = bodyDone = cancelDeferred = false;
    failureAtCancel.reset();
    head = ResponseHead();
    block.clear();
    blockPos = 0;
    responseInfo.clear();
    wakeReaders();  // a GetChunk still waiting for the old body gives up

    auto job = std::make_shared<CurlJob>(url.toUtf8(), userAgent, timeout,
                                         [this] { pushNote({Note::Kind::Wake, 0, 0, {}}); });
    if (operation.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0)
        refuse(job, TransferErrors::unsupportedOperation(operation));
    else
        startWorker(job);
}

void CurlTransfer::State::startWorker(const std::shared_ptr<CurlJob> &job)
{
    auto notifier = std::make_unique<Notifier>(*this, generation);
    try {
        std::thread thread([job, notifier = std::move(notifier)] {
            runCurlRequest(*job, *notifier);
            job->markExited();
            notifier->threadExited();
        });
        current = Worker{job, std::move(thread)};
    } catch (const std::system_error &) {
        refuse(job, TransferErrors::notStarted());
    }
}

// A request that is not started: it ends like a failed one, queued.
void CurlTransfer::State::refuse(const std::shared_ptr<CurlJob> &job, const QString &report)
{
    job->setFailure(report);
    job->body.finish(BodyBuffer::End::Broken);
    current = Worker{job, std::thread()};
    Notifier(*this, generation).requestEnded();
}

void CurlTransfer::State::retireCurrent()
{
    if (!current)
        return;
    current->job->abort();
    if (current->thread.joinable())
        retired.push_back(std::move(*current));
    current.reset();
}

// Joins the transfer threads that have exited; none of them blocks.
void CurlTransfer::State::reapExited()
{
    std::erase_if(retired, [](Worker &worker) {
        if (!worker.job->exited())
            return false;
        worker.thread.join();
        return true;
    });
    if (current && current->thread.joinable() && current->job->exited())
        current->thread.join();
}

void CurlTransfer::State::shutDown()
{
    retireCurrent();
    wakeReaders();
    for (Worker &worker : retired)
        worker.job->abort();
    for (Worker &worker : retired)
        worker.thread.join();
    retired.clear();
}

void CurlTransfer::State::pushNote(Note note)
{
    {
        std::lock_guard lock(notesMutex);
        notes.push_back(std::move(note));
    }
    // One delivery per note, so that a note also arrives while an earlier
    // one's handler runs a nested event loop.
    QMetaObject::invokeMethod(&owner, "deliverNote", Qt::QueuedConnection);
}

void CurlTransfer::State::deliverNote()
{
    Note note;
    {
        std::lock_guard lock(notesMutex);
        if (notes.empty())
            return;
        note = std::move(notes.front());
        notes.pop_front();
    }
    switch (note.kind) {
    case Note::Kind::State:
        onState(note.generation, note.state);
        break;
    case Note::Kind::Completed:
        onCompleted(note.generation, note.head);
        break;
    case Note::Kind::Ended:
        onEnded(note.generation);
        break;
    case Note::Kind::Exited:
        reapExited();
        break;
    case Note::Kind::Wake:
        wakeReaders();
        break;
    }
}

void CurlTransfer::State::onState(quint64 gen, int value)
{
    if (gen != generation || ended || completed)
        return;
    Q_EMIT owner.StateChanged(value);
}

void CurlTransfer::State::onCompleted(quint64 gen, const ResponseHead &response)
{
    if (gen != generation || ended)
        return;
    completed = true;
    head = response;
    // The handler reads the body inside this emit. A Cancel made meanwhile is
    // answered once it has returned, so that it first sees GetChunk fail.
    const QPointer<CurlTransfer> alive(&owner);
    const std::optional<quint64> outer = handlingCompletedOf;
    handlingCompletedOf = gen;
    Q_EMIT owner.StateChanged(icResponseCompleted);
    if (!alive)
        return;
    handlingCompletedOf = outer;
    if (cancelDeferred && gen == generation) {
        cancelDeferred = false;
        postEndReport(gen, failureAtCancel);
    }
}

void CurlTransfer::State::onEnded(quint64 gen)
{
    if (gen != generation || ended || completed)
        return;  // after 12, the end shows in GetChunk and in the answer to Cancel
    ended = true;
    responseInfo = current->job->failure().value_or(TransferErrors::noResponse());
    Q_EMIT owner.StateChanged(icError);
}

void CurlTransfer::State::cancel()
{
    if (!current || ended)
        return;
    ended = cancelled = true;
    failureAtCancel = current->job->failure();
    current->job->abort();
    wakeReaders();
    if (handlingCompletedOf == generation)
        cancelDeferred = true;
    else
        postEndReport(generation, failureAtCancel);
}

void CurlTransfer::State::postEndReport(quint64 gen, const std::optional<QString> &failure)
{
    QMetaObject::invokeMethod(
        &owner,
        [this, gen, failure] {
            if (gen != generation)
                return;
            if (failure)
                responseInfo = *failure;
            Q_EMIT owner.StateChanged(failure ? icError : icDisconnected);
        },
        Qt::QueuedConnection);
}

QByteArray CurlTransfer::State::chunk(int maxBytes)
{
    if (maxBytes <= 0)
        throw Failure(QStringLiteral("Ungültige Blockgröße %1").arg(maxBytes));
    if (!current || !completed)
        throw Failure(TransferErrors::noBody());
    const quint64 gen = generation;
    const std::shared_ptr<CurlJob> job = current->job;
    for (;;) {
        if (cancelled || gen != generation)
            throw Failure(TransferErrors::cancelled());
        if (blockPos < block.size()) {
            const qsizetype n = std::min(qsizetype(maxBytes), block.size() - blockPos);
            QByteArray bytes = block.mid(blockPos, n);
            blockPos += n;
            return bytes;
        }
        if (bodyDone)
            return {};
        BodyBuffer::Taken taken = job->body.take(kBlockSize);
        if (!taken.bytes.isEmpty()) {
            block = std::move(taken.bytes);
            blockPos = 0;
            continue;
        }
        switch (taken.end) {
        case BodyBuffer::End::Complete:
            bodyDone = true;
            block.clear();
            blockPos = 0;
            return {};
        case BodyBuffer::End::Broken:
            throw Failure(job->failure().value_or(TransferErrors::noResponse()));
        case BodyBuffer::End::Aborted:
            throw Failure(TransferErrors::cancelled());
        case BodyBuffer::End::Open:
            waitForBody();
            break;
        }
    }
}

// Runs the owner's events until the transfer thread (or a Cancel) wakes this
// GetChunk. The buffer has marked the reader as waiting before this is
// called, so a wake cannot be missed: it is queued until the loop runs.
void CurlTransfer::State::waitForBody()
{
    BodyWait wait;
    waits.push_back(&wait);
    const auto unregister = qScopeGuard([this, &wait] { std::erase(waits, &wait); });
    const int code = wait.loop.exec();
    if (!wait.woken || code != kWakeCode)
        throw Failure(TransferErrors::applicationQuits());
}

void CurlTransfer::State::wakeReaders()
{
    for (BodyWait *wait : waits) {
        wait->woken = true;
        wait->loop.exit(kWakeCode);
    }
}

CurlTransfer::CurlTransfer(QObject *parent) : InternetTransfer(parent), d_(std::make_unique<State>(*this))
{
    ensureCurlInitialised();
}

CurlTransfer::~CurlTransfer()
{
    d_->shutDown();
}

void CurlTransfer::deliverNote()
{
    d_->deliverNote();
}

void CurlTransfer::Execute(const QString &url, const QString &operation)
{
    d_->execute(url, operation);
}

void CurlTransfer::Cancel()
{
    d_->cancel();
}

std::optional<QString> CurlTransfer::GetHeader(const QString &name)
{
    if (!d_->completed)
        return std::nullopt;
    return d_->head.field(name);
}

QByteArray CurlTransfer::GetChunk(int maxBytes)
{
    return d_->chunk(maxBytes);
}

QString CurlTransfer::ResponseInfo() const
{
    return d_->responseInfo;
}

void CurlTransfer::setUserAgent(const QByteArray &userAgent)
{
    d_->userAgent = userAgent;
}

void CurlTransfer::setRequestTimeout(std::chrono::milliseconds timeout)
{
    d_->timeout = timeout;
}

std::chrono::milliseconds CurlTransfer::requestTimeout() const
{
    return d_->timeout;
}
