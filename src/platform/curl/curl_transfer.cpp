// The transfer component: one request at a time on a thread of its own,
// reported to the owner's thread as queued events of that request only.
#include "platform/curl/curl_transfer.h"

#include "base/failure.h"
#include "base/kept_thread.h"
#include "base/memory_bounds.h"
#include "platform/curl/curl_handles.h"
#include "platform/curl/curl_job.h"
#include "platform/curl/curl_request.h"
#include "platform/curl/note_bell.h"
#include "platform/curl/transfer_errors.h"
#include "transfer/transfer_contract.h"

#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace {
// The exit code with which a wake ends GetChunk's local event loop; any other
// end of that loop is the application quitting.
constexpr int kWakeCode = 0x7b5e;

// One GetChunk waiting for the body, in a local event loop.
struct BodyWait {
    QEventLoop loop;
    bool woken = false;
};

// What reaches the owner's thread: a transfer thread's reports, and the end
// reports that the owner's thread itself decides (Finish).
struct Note {
    enum class Kind { State, Completed, Ended, Exited, Wake, Finish };
    Kind kind = Kind::Wake;
    TransferContract::Request request = 0;
    int state = 0;
    ResponseHead head;
    std::optional<QString> failure = std::nullopt;  // Finish: icError with it, or icDisconnected
};
}

struct CurlTransfer::State {
    class Notifier;
    using Request = TransferContract::Request;
    struct Worker {
        std::shared_ptr<CurlJob> job;
        std::unique_ptr<KeptThread> thread;  // none for a request refused before it began
    };

    explicit State(CurlTransfer &owner) : owner(owner) {}

    void execute(const QString &url, const QString &operation, std::optional<RangeRequest> range = std::nullopt);
    std::shared_ptr<CurlJob> makeJob(QByteArray url, std::optional<RangeRequest> range);
    void cancel();
    BodyBytes chunk(int maxBytes);
    void shutDown();

    void startWorker(const std::shared_ptr<CurlJob> &job, Request request);
    void refuse(const std::shared_ptr<CurlJob> &job, Request request, const QString &report);
    void retireCurrent();
    void reapExited();
    void waitForBody();
    void wakeReaders();
    // Sends the request's one end report, queued as a note: icError with the
    // failure, or icDisconnected.
    void finish(Request request, const std::optional<QString> &failure);

    // Any thread: queues a note and rings for its delivery, unless a ring is
    // on its way already: the notes queued meanwhile go with it (a request
    // brings some ten, most of them while the owner's thread is busy). The
    // note travels under this component's own lock rather than inside a Qt
    // event, so that the hand-over is plain to see for a race checker.
    // Everything the owner is told goes this one way, so it arrives in the
    // order it was queued: an end report after every note queued before it.
    void pushNote(Note note);
    // Delivers the notes queued, oldest first. A handler may run a nested
    // event loop (the receive loop does): a note queued meanwhile rings
    // anew, and arrives in that loop.
    void deliverNotes();
    void deliver(const Note &note);

    // Arrivals from the transfer thread, on the owner's thread.
    void onState(Request request, int state);
    void onCompleted(Request request, const ResponseHead &head);
    void onEnded(Request request);
    void onFinish(Request request, const std::optional<QString> &failure);

    CurlTransfer &owner;
    // What every request is made with; the trusted file is taken from
    // SSL_CERT_FILE, which names the certificate authorities that programs
    // built on OpenSSL trust in place of the system's.
    CurlJob::Settings settings{{}, {}, qgetenv("SSL_CERT_FILE"), kDefaultRequestTimeout};
    const std::shared_ptr<KeptConnection> connection = std::make_shared<KeptConnection>();
    std::optional<Worker> current;
    std::vector<Worker> retired;  // given up, their threads kept once the request has ended
    std::vector<std::unique_ptr<KeptThread>> idle;  // for the next requests

    // The current request as the owner's thread sees it.
    TransferContract contract;
    std::optional<QString> failureAtCancel;  // what the answer to a Cancel reports
    ResponseHead head;
    QString scheme;                       // of the address that answered
    std::optional<QString> rangeRefused;  // why a range request got the whole file
    BodyBytes pending;  // taken from the buffer, not yet handed out; let go of at the end report
    QString responseInfo;
    std::vector<BodyWait *> waits;

    std::mutex notesMutex;
    std::deque<Note> notes;
    bool ringing = false;  // a ring is on its way, its delivery not begun
    NoteBell bell{[this] { deliverNotes(); }};
};

// Turns a transfer thread's reports into notes for the owner's thread,
// tagged with their request; stale ones are dropped on arrival.
class CurlTransfer::State::Notifier : public RequestObserver {
public:
    Notifier(State &state, Request request) : state_(state), request_(request) {}

    void stateReached(int value) override { state_.pushNote({Note::Kind::State, request_, value, {}}); }
    void responseCompleted(const ResponseHead &head) override
    {
        state_.pushNote({Note::Kind::Completed, request_, 0, head});
    }
    void requestEnded() override { state_.pushNote({Note::Kind::Ended, request_, 0, {}}); }
    void threadExited() { state_.pushNote({Note::Kind::Exited, request_, 0, {}}); }

private:
    State &state_;  // outlives every transfer thread: the destructor joins them
    const Request request_;
};

void CurlTransfer::State::execute(const QString &url, const QString &operation, std::optional<RangeRequest> range)
{
    retireCurrent();
    reapExited();  // the thread of the request just retired among them, when it has ended
    const Request request = contract.start();
    failureAtCancel.reset();
    head = ResponseHead();
    scheme.clear();
    rangeRefused.reset();
    pending = {};
    responseInfo.clear();
    wakeReaders();  // a GetChunk still waiting for the old body gives up

    const std::shared_ptr<CurlJob> job = makeJob(url.toUtf8(), std::move(range));
    if (operation.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0)
        refuse(job, request, TransferErrors::unsupportedOperation(operation));
    else
        startWorker(job, request);
}

std::shared_ptr<CurlJob> CurlTransfer::State::makeJob(QByteArray url, std::optional<RangeRequest> range)
{
    return std::make_shared<CurlJob>(std::move(url), settings, connection,
                                     [this] { pushNote({Note::Kind::Wake, 0, 0, {}}); }, std::move(range));
}

void CurlTransfer::State::startWorker(const std::shared_ptr<CurlJob> &job, Request request)
{
    std::unique_ptr<KeptThread> thread;
    if (!idle.empty()) {
        thread = std::move(idle.back());
        idle.pop_back();
    } else {
        try {
            thread = std::make_unique<KeptThread>();
        } catch (const std::system_error &) {
            refuse(job, request, TransferErrors::notStarted());
            return;
        }
    }
    // A thread taken back may still be at the last lines of its old task,
    // past markExited(): the new one runs once that has returned.
    thread->run([job, notifier = std::make_shared<Notifier>(*this, request)] {
        runCurlRequest(*job, *notifier);
        job->markExited();
        notifier->threadExited();
    });
    current = Worker{job, std::move(thread)};
}

// A request that is not started: it ends like a failed one, queued.
void CurlTransfer::State::refuse(const std::shared_ptr<CurlJob> &job, Request request, const QString &report)
{
    job->setFailure(report);
    job->body.finish(BodyBuffer::End::Broken);
    current = Worker{job, nullptr};
    if (contract.endedByItself(request))
        finish(request, report);
}

void CurlTransfer::State::retireCurrent()
{
    if (!current)
        return;
    current->job->abort();
    if (current->thread)
        retired.push_back(std::move(*current));
    current.reset();
}

// Takes back the threads of given-up requests that have ended; none of them
// is waited for.
void CurlTransfer::State::reapExited()
{
    std::erase_if(retired, [this](Worker &worker) {
        if (!worker.job->exited())
            return false;
        idle.push_back(std::move(worker.thread));
        return true;
    });
}

void CurlTransfer::State::shutDown()
{
    retireCurrent();
    wakeReaders();
    for (Worker &worker : retired)
        worker.job->abort();
    retired.clear();  // each thread waits for its request to end
    idle.clear();
}

void CurlTransfer::State::pushNote(Note note)
{
    bool ring = false;
    {
        std::lock_guard lock(notesMutex);
        notes.push_back(std::move(note));
        ring = !std::exchange(ringing, true);
    }
    if (ring)
        bell.ring();
}

void CurlTransfer::State::deliverNotes()
{
    {
        std::lock_guard lock(notesMutex);
        ringing = false;
    }
    // A handler may also end the component.
    const QPointer<CurlTransfer> alive(&owner);
    while (alive) {
        Note note;
        {
            std::lock_guard lock(notesMutex);
            if (notes.empty())
                return;
            note = std::move(notes.front());
            notes.pop_front();
        }
        deliver(note);
    }
}

void CurlTransfer::State::deliver(const Note &note)
{
    switch (note.kind) {
    case Note::Kind::State:
        onState(note.request, note.state);
        break;
    case Note::Kind::Completed:
        onCompleted(note.request, note.head);
        break;
    case Note::Kind::Ended:
        onEnded(note.request);
        break;
    case Note::Kind::Exited:
        reapExited();
        break;
    case Note::Kind::Wake:
        wakeReaders();
        break;
    case Note::Kind::Finish:
        onFinish(note.request, note.failure);
        break;
    }
}

void CurlTransfer::State::onState(Request request, int value)
{
    if (contract.mayReportProgress(request))
        Q_EMIT owner.StateChanged(value);
}

void CurlTransfer::State::onCompleted(Request request, const ResponseHead &response)
{
    if (!contract.responseCompleted(request))
        return;
    head = response;
    scheme = QString::fromLatin1(current->job->scheme());
    if (!rangeRefused)
        rangeRefused = current->job->whole();
    // The handler reads the body inside this emit. A Cancel made meanwhile is
    // answered once it has returned, so that it first sees GetChunk fail.
    const QPointer<CurlTransfer> alive(&owner);
    Q_EMIT owner.StateChanged(icResponseCompleted);
    if (alive && contract.receivingHandled(request))
        finish(request, failureAtCancel);
}

void CurlTransfer::State::onEnded(Request request)
{
    // An answer that does not continue the file it was asked the rest of:
    // the same request asks for the whole file, and says why it got it.
    if (const std::optional<QString> again = current->job->askAgain(); again && contract.mayReportProgress(request)) {
        rangeRefused = *again;
        const QByteArray url = current->job->url;
        retireCurrent();
        startWorker(makeJob(url, std::nullopt), request);
        return;
    }
    if (contract.endedByItself(request))
        finish(request, current->job->failure().value_or(TransferErrors::noResponse()));
}

void CurlTransfer::State::cancel()
{
    const TransferContract::Answer answer = contract.cancel();
    if (answer == TransferContract::Answer::None)
        return;
    failureAtCancel = current->job->failure();
    current->job->abort();
    wakeReaders();
    if (answer == TransferContract::Answer::Now)
        finish(contract.current(), failureAtCancel);
}

void CurlTransfer::State::finish(Request request, const std::optional<QString> &failure)
{
    pushNote({Note::Kind::Finish, request, 0, {}, failure});
}

void CurlTransfer::State::onFinish(Request request, const std::optional<QString> &failure)
{
    if (!contract.isCurrent(request))
        return;  // a newer request has begun meanwhile
    pending = {};  // what was not handed out goes back with the rest of the request
    if (failure)
        responseInfo = *failure;
    Q_EMIT owner.StateChanged(failure ? icError : icDisconnected);
}

BodyBytes CurlTransfer::State::chunk(int maxBytes)
{
    if (maxBytes <= 0)
        throw Failure(QStringLiteral("Ungültige Blockgröße %1").arg(maxBytes));
    if (!contract.bodyReadable())
        throw Failure(contract.phase() == TransferContract::Phase::Cancelled ? TransferErrors::cancelled()
                                                                            : TransferErrors::noBody());
    const Request request = contract.current();
    for (;;) {
        // Waiting for the body runs other handlers: a Cancel or a newer
        // request there ends this read.
        if (!contract.isCurrent(request) || !contract.bodyReadable())
            throw Failure(TransferErrors::cancelled());
        if (!pending.isEmpty())
            return pending.takeFront(maxBytes);  // a chunk every kilobyte: no copy, no lock
        // Kept across the wait below, which may retire the request; one that
        // a shut-down retired meanwhile is given up.
        if (!current)
            throw Failure(TransferErrors::cancelled());
        const std::shared_ptr<CurlJob> job = current->job;
        BodyBuffer::Taken taken = job->body.take(MemoryBounds::kStorageBlockBytes);  // all of one block
        if (!taken.bytes.isEmpty()) {
            pending = std::move(taken.bytes);
            continue;
        }
        switch (taken.end) {
        case BodyBuffer::End::Complete:  // and so for every later call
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

void CurlTransfer::Execute(const QString &url, const QString &operation)
{
    d_->execute(url, operation);
}

void CurlTransfer::ExecuteRange(const QString &url, const RangeRequest &range)
{
    d_->execute(url, QStringLiteral("GET"), range);
}

std::optional<QString> CurlTransfer::RangeRefused() const
{
    return d_->rangeRefused;
}

QString CurlTransfer::ResponseScheme() const
{
    return d_->scheme;
}

void CurlTransfer::Cancel()
{
    d_->cancel();
}

std::optional<QString> CurlTransfer::GetHeader(const QString &name)
{
    if (!d_->contract.responseAvailable())
        return std::nullopt;
    return d_->head.field(name);
}

BodyBytes CurlTransfer::GetChunk(int maxBytes)
{
    return d_->chunk(maxBytes);
}

QString CurlTransfer::ResponseInfo() const
{
    return d_->responseInfo;
}

void CurlTransfer::setUserAgent(const QByteArray &userAgent)
{
    d_->settings.userAgent = userAgent;
}

void CurlTransfer::setTrustedCertificates(const QByteArray &pem)
{
    d_->settings.trustedCertificates = pem;
}

void CurlTransfer::setRequestTimeout(std::chrono::milliseconds timeout)
{
    d_->settings.timeout = timeout;
}

std::chrono::milliseconds CurlTransfer::requestTimeout() const
{
    return d_->settings.timeout;
}
