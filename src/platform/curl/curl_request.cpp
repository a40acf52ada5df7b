// The transfer thread's side of a request: libcurl's multi interface driven
// until the request is over, its callbacks turned into state reports, the
// final response's head and its body.
#include "platform/curl/curl_request.h"

#include "base/memory_bounds.h"
#include "base/thread_signals.h"
#include "platform/curl/curl_handles.h"
#include "platform/curl/request_facts.h"
#include "platform/curl/final_response.h"
#include "platform/curl/range_request.h"
#include "platform/curl/transfer_errors.h"
#include "transfer/internet_transfer.h"

#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <utility>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
using Clock = std::chrono::steady_clock;

constexpr long kMaxRedirects = 10;
// The longest the thread sleeps in libcurl, so that the stall clock is looked
// at regularly when nothing arrives. A cancel does not wait for it.
constexpr int kPollIntervalMs = 100;
// On a link slower than the disk each of libcurl's reads finds a packet or
// two, and a wait per packet costs more than its bytes. So once a body has
// been coming for a while, a read that found less than is worth a wake is
// followed by a pause in which the kernel gathers what arrives: the thread
// wakes a few hundred times a second rather than thousands, and the pause is
// short beside the receive buffer the kernel keeps for such a link. A short
// body, or one that comes as fast as it is read, never pauses.
constexpr auto kGatherPause = std::chrono::milliseconds(4);
constexpr auto kGatherAfter = std::chrono::milliseconds(100);
constexpr curl_off_t kReadWorthAWake = MemoryBounds::kNetworkReadBytes / 4;
// Bounds on what a server may send in response heads, checked line by line.
// Each head may be as large as the peers take (a browser takes 256 KiB of
// head, curl 5000 fields); libcurl's own limits (100 KiB for one line, 300
// KiB for all heads of a transfer) would give reports that name no cause a
// user understands. The trailer fields after a chunked body count as a head.
constexpr size_t kMaxHeadBytes = 256 * 1024;
constexpr qsizetype kMaxHeadFields = 5000;
// All heads of a download together: interim answers may come without end,
// and every redirect brings a head. The bytes stay below libcurl's 300 KiB,
// which counts a proxy's answer to CONNECT too.
constexpr size_t kMaxAllHeadsBytes = 288 * 1024;
constexpr qsizetype kMaxAllHeadsFields = 20000;
// Over HTTP/2 libcurl reads a head whole before it hands any of it over, and
// one that it cannot hold (more than 128 KiB, or a field of more than 64 KiB,
// its HTTP/2 library's limit, which fails at the first frame) ends the
// request as if the connection broke or no answer came. Such a head is told
// by more than a frame of this size (the largest that every peer takes)
// arriving while it was awaited; an answer that is no answer is smaller.
constexpr qint64 kHttp2FrameBytes = 16 * 1024;
// The type of a TLS record that carries the connection's data.
constexpr char kTlsApplicationData = 23;
constexpr qsizetype kTlsRecordHeaderBytes = 5;
// The one redirect that libcurl does not follow although it may carry a
// target: "not modified" answers a question that is never asked.
constexpr long kNotModified = 304;
constexpr long kSwitchingProtocols = 101;
constexpr const char *kProtocols = "http,https";
// A download begun over https goes on over https only: a redirect elsewhere
// would hand the user bytes that anyone on the way could have changed.
constexpr const char *kSecureProtocols = "https";

// The report on the first character that no address may hold, as the user
// would count it; nullopt when there is none. libcurl would blame such a
// character on whatever part of the address it stands in.
std::optional<QString> badCharacter(const QByteArray &url)
{
    const QString text = QString::fromUtf8(url);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return TransferErrors::badCharacterInUrl(c, i + 1);
    }
    return std::nullopt;
}

// The numeric address and port that a socket is asked for.
ConnectAttempt addressOf(const curl_sockaddr &address)
{
    ConnectAttempt attempt;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(address.addr);
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        attempt.port = ntohs(in.sin_port);
    } else if (address.family == AF_INET6) {
        const auto &in6 = reinterpret_cast<const sockaddr_in6 &>(address.addr);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        attempt.port = ntohs(in6.sin6_port);
    }
    attempt.ip = QString::fromLatin1(text);
    return attempt;
}

bool isLineEnd(QByteArrayView line)
{
    return line == "\r\n" || line == "\n";
}

class Request {
public:
    Request(CurlJob &job, RequestObserver &observer) : job_(job), observer_(observer) {}

    void run() noexcept;

private:
    std::optional<QByteArray> checkedUrl();
    CURLcode setUp(CURL *easy, const QByteArray &url, CURLSH *share);
    template <typename Value>
    void set(CURL *easy, CURLoption option, Value value);
    CURLcode perform(CURLM *multi, CURL *easy);
    int pollTimeoutMs();
    void gatherAfterRead(curl_off_t received);
    bool endedCleanly(CURLcode code) const;
    void recordOutcome(CURLcode code);
    std::optional<QString> refusedRedirect(CURLcode code) const;
    void report(int state) { observer_.stateReached(state); }
    RequestFacts facts() const;
    bool brokenChunks(CURLcode code, const RequestFacts &facts) const;
    bool oversizedHttp2Head(CURLcode code, const RequestFacts &facts) const;
    void requestGoesOut(QByteArrayView head);
    // Only noted here: the stall clock reads the time when it looks, since a
    // body of tiny chunks would read it for every byte.
    void heardFromServer() { heard_ = true; }
    bool stalled();
    bool endOfHead();
    void completeResponse(std::optional<QString> whole = std::nullopt);
    bool withinBounds(QByteArrayView line, bool field);
    size_t onHeaderLine(QByteArrayView line);
    size_t onBody(const char *data, size_t size);

    // libcurl's callbacks. They must not let an exception through.
    static curl_socket_t openSocket(void *self, curlsocktype purpose, curl_sockaddr *address);
    static int beforeRequest(void *self, char *, char *, int, int);
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *self);
    static size_t headerLine(char *data, size_t size, size_t count, void *self);
    static size_t bodyBytes(char *data, size_t size, size_t count, void *self);
    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    template <typename Result, typename Body>
    static Result guarded(void *self, Result onFailure, Body &&body) noexcept;

    CurlJob &job_;
    RequestObserver &observer_;
    CURL *easy_ = nullptr;  // while the request runs
    bool secure_ = false;   // begun over https
    Clock::time_point lastByte_ = Clock::now();  // or later: when heard_ was last seen
    bool heard_ = false;
    bool http2_ = false;        // the request last sent went out over HTTP/2
    qint64 tlsReceived_ = 0;    // bytes of TLS records read since then
    bool connecting_ = false;   // 2 and 3 reported for the connection being made
    bool requestSent_ = false;  // 6 reported for the request being sent
    bool inHead_ = false;       // a status line came, its header section is not over
    QByteArray redirectTarget_;  // the Location of the last head, when libcurl was left to follow it
    // A response's head is over and no request has gone out since: its body
    // comes, and the header lines that libcurl hands over are the trailer
    // fields of a chunked body.
    bool pastHead_ = false;
    size_t headBytes_ = 0;      // of the head (or trailer) being read
    qsizetype headFields_ = 0;
    size_t allHeadsBytes_ = 0;  // of every head of the download
    qsizetype allHeadsFields_ = 0;
    ResponseHead head_;
    bool completed_ = false;    // 12 reported: the body goes to the buffer
    curl_off_t handedOut_ = 0;  // body bytes given to the buffer
    std::optional<Clock::time_point> bodySince_;  // the final response's head ended
    bool rest_ = false;         // the answer is the rest of the file asked for
    ConnectAttempt attempt_;
    CURLcode setUpResult_ = CURLE_OK;  // of the first option that libcurl refused
    bool timedOut_ = false;
    std::optional<QString> ownFailure_;  // decided here rather than by libcurl
    CurlSlist rangeHeaders_;    // for a request for the rest of a body
    OverlapCheck overlap_;      // its first bytes, before the rest is told complete
};

void Request::run() noexcept
{
    try {
        if (const std::optional<QByteArray> url = checkedUrl()) {
            report(icHostResolvingHost);
            std::unique_ptr<KeptConnection::Session> session = job_.connection->take();
            CURLcode code = CURLE_OUT_OF_MEMORY;
            {
                // The request's own easy handle, never used for another one,
                // and gone before the session is kept.
                const CurlEasy easy(curl_easy_init());
                easy_ = easy.get();
                if (easy_)
                    code = setUp(easy_, *url, session->share());
                if (code == CURLE_OK)
                    code = perform(session->multi(), easy_);
                recordOutcome(code);
                easy_ = nullptr;
            }
            // Kept before the body's end is told: the next download may
            // start as soon as this one is done. After anything but a clean
            // end the next one starts afresh.
            if (endedCleanly(code))
                job_.connection->keep(std::move(session));
        }
    } catch (...) {
        job_.setFailure(TransferErrors::curlFailure(CURLE_OUT_OF_MEMORY, {}));
    }
    if (ownFailure_ && !job_.aborted())
        job_.setFailure(*ownFailure_);
    // A given-up request's buffer is aborted already and stays so.
    job_.body.finish(job_.failure() ? BodyBuffer::End::Broken : BodyBuffer::End::Complete);
    try {
        observer_.requestEnded();
    } catch (...) {
        // Nothing is left to tell it with; the component sees the buffer's end.
    }
}

// The URL as libcurl would read it (a missing scheme is guessed), or nullopt
// with the reason recorded.
std::optional<QByteArray> Request::checkedUrl()
{
    if (job_.url.isEmpty()) {
        ownFailure_ = TransferErrors::emptyUrl();
        return std::nullopt;
    }
    if (const std::optional<QString> bad = badCharacter(job_.url)) {
        ownFailure_ = *bad;
        return std::nullopt;
    }
    CurlUrl url(curl_url());
    if (!url)
        throw std::bad_alloc();
    const CURLUcode parsed = curl_url_set(url.get(), CURLUPART_URL, job_.url.constData(),
                                          CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (parsed != CURLUE_OK) {
        ownFailure_ = TransferErrors::invalidUrl(parsed);
        return std::nullopt;
    }
    char *schemeText = nullptr;
    char *fullText = nullptr;
    curl_url_get(url.get(), CURLUPART_SCHEME, &schemeText, 0);
    const CurlString scheme(schemeText);
    curl_url_get(url.get(), CURLUPART_URL, &fullText, 0);
    const CurlString full(fullText);
    const QByteArray schemeName = QByteArray(scheme ? scheme.get() : "").toLower();
    if (schemeName != "http" && schemeName != "https") {
        ownFailure_ = TransferErrors::unsupportedScheme(QString::fromUtf8(schemeName));
        return std::nullopt;
    }
    if (!full)
        throw std::bad_alloc();
    secure_ = schemeName == "https";
    return QByteArray(full.get());
}

// Sets every option of the request on its fresh easy handle. An option
// that libcurl refuses is a failure of the program's own, named as such.
CURLcode Request::setUp(CURL *easy, const QByteArray &url, CURLSH *share)
{
    curl_blob caBlob{const_cast<char *>(job_.trustedCertificates.constData()),
                     size_t(job_.trustedCertificates.size()), CURL_BLOB_COPY};
    set(easy, CURLOPT_SHARE, share);
    set(easy, CURLOPT_URL, url.constData());
    set(easy, CURLOPT_HTTPGET, 1L);
    set(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
    set(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure_ ? kSecureProtocols : kProtocols);
    set(easy, CURLOPT_FOLLOWLOCATION, 1L);
    set(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    if (!job_.trustedCertificates.isEmpty())
        set(easy, CURLOPT_CAINFO_BLOB, &caBlob);
    if (!job_.trustedCertificateFile.isEmpty())
        set(easy, CURLOPT_CAINFO, job_.trustedCertificateFile.constData());
    if (!job_.userAgent.isEmpty())
        set(easy, CURLOPT_USERAGENT, job_.userAgent.constData());
    // No signals in a threaded program, and no waiting for a stuck name
    // lookup when the request is given up.
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_QUICK_EXIT, 1L);
    set(easy, CURLOPT_CONNECTTIMEOUT_MS, long(job_.timeout.count()));
    set(easy, CURLOPT_BUFFERSIZE, long(MemoryBounds::kNetworkReadBytes));
    // A proxy's answer to CONNECT is not the server's response.
    set(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(easy, CURLOPT_OPENSOCKETFUNCTION, &Request::openSocket);
    set(easy, CURLOPT_OPENSOCKETDATA, this);
    set(easy, CURLOPT_PREREQFUNCTION, &Request::beforeRequest);
    set(easy, CURLOPT_PREREQDATA, this);
    // The debug callback is the one place that says the request went out;
    // it is called only in verbose mode, and then instead of any output.
    set(easy, CURLOPT_DEBUGFUNCTION, &Request::debug);
    set(easy, CURLOPT_DEBUGDATA, this);
    set(easy, CURLOPT_VERBOSE, 1L);
    set(easy, CURLOPT_HEADERFUNCTION, &Request::headerLine);
    set(easy, CURLOPT_HEADERDATA, this);
    set(easy, CURLOPT_WRITEFUNCTION, &Request::bodyBytes);
    set(easy, CURLOPT_WRITEDATA, this);
    set(easy, CURLOPT_NOPROGRESS, 0L);
    set(easy, CURLOPT_XFERINFOFUNCTION, &Request::progress);
    set(easy, CURLOPT_XFERINFODATA, this);
    if (setUpResult_ == CURLE_OK) {
        setUpResult_ = setUpRange(easy, job_.range, rangeHeaders_);
        if (setUpResult_ != CURLE_OK)
            ownFailure_ = TransferErrors::optionRefused(CURLOPT_RANGE, setUpResult_);
    }
    return setUpResult_;
}

// Sets one option unless one before it was refused; the first refusal is
// the request's failure.
template <typename Value>
void Request::set(CURL *easy, CURLoption option, Value value)
{
    if (setUpResult_ != CURLE_OK)
        return;
    setUpResult_ = curl_easy_setopt(easy, option, value);
    if (setUpResult_ != CURLE_OK)
        ownFailure_ = TransferErrors::optionRefused(option, setUpResult_);
}

// How long the thread may wait in libcurl: until the reader is due to hear
// of the bytes it has not been told of, kPollIntervalMs at the most.
int Request::pollTimeoutMs()
{
    const std::optional<Clock::time_point> due = job_.body.readerWakeDue();
    if (!due)
        return kPollIntervalMs;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    return int(std::clamp<decltype(left)>(left, 0, kPollIntervalMs));
}

void Request::gatherAfterRead(curl_off_t received)
{
    if (received <= 0 || received >= kReadWorthAWake || !bodySince_ || Clock::now() - *bodySince_ < kGatherAfter)
        return;
    job_.pause(kGatherPause);
}

CURLcode Request::perform(CURLM *multi, CURL *easy)
{
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    job_.setWakeTarget(multi);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        int running = 0;
        const curl_off_t before = handedOut_;
        CURLMcode status = curl_multi_perform(multi, &running);
        job_.body.handOver();  // what this round wrote goes to the reader in one go
        if (status == CURLM_OK && running == 0) {
            int queued = 0;
            while (const CURLMsg *message = curl_multi_info_read(multi, &queued))
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            break;
        }
        if (status == CURLM_OK && !job_.aborted()) {
            gatherAfterRead(handedOut_ - before);
            job_.body.wakeReaderIfDue();
            status = curl_multi_poll(multi, nullptr, 0, pollTimeoutMs(), nullptr);
        }
        if (status != CURLM_OK) {
            ownFailure_ = TransferErrors::notStarted();
            break;
        }
        if (job_.aborted())
            break;
    }
    job_.setWakeTarget(nullptr);
    curl_multi_remove_handle(multi, easy);
    return result;
}

// The request is over with its whole body handed out and no failure of any
// kind: what it leaves may serve the next one.
bool Request::endedCleanly(CURLcode code) const
{
    return code == CURLE_OK && completed_ && !ownFailure_ && !job_.aborted() && !job_.failure();
}

void Request::recordOutcome(CURLcode code)
{
    if (job_.aborted() || ownFailure_ || job_.askAgain())
        return;  // given up, the reason known better than libcurl's, or to be asked again
    if (timedOut_) {
        job_.setFailure(TransferErrors::stalled(facts()));
    } else if (code == CURLE_OUT_OF_MEMORY && inHead_) {
        // libcurl's answer to a header line longer than it accepts.
        job_.setFailure(TransferErrors::oversizedHeaderLine());
    } else if (code == CURLE_BAD_FUNCTION_ARGUMENT && inHead_) {
        // libcurl's answer to a folded line that has no field before it to
        // continue; it refuses it before the header callback sees it.
        job_.setFailure(TransferErrors::invalidHeaderLine(facts(), {}, ResponseHead::Fault::FoldedFirst));
    } else if (std::optional<QString> refused = refusedRedirect(code)) {
        job_.setFailure(*std::move(refused));
    } else if (brokenChunks(code, facts())) {
        job_.setFailure(TransferErrors::brokenChunks(facts()));
    } else if (oversizedHttp2Head(code, facts())) {
        job_.setFailure(TransferErrors::oversizedHttp2Head(facts()));
    } else if (code != CURLE_OK) {
        job_.setFailure(TransferErrors::curlFailure(code, facts()));
    } else if (!completed_) {
        job_.setFailure(TransferErrors::noResponse());
    }
}

// A redirect that libcurl refused to follow: from https to anything else,
// or to a scheme other than http and https. The target is the one the
// server named; libcurl's effective address stays at the redirect itself
// when it does not know the target's scheme at all ("foo:", "mailto:").
std::optional<QString> Request::refusedRedirect(CURLcode code) const
{
    if (code != CURLE_UNSUPPORTED_PROTOCOL || redirectTarget_.isEmpty())
        return std::nullopt;
    static const QRegularExpression absolute(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QString target = QString::fromLatin1(redirectTarget_);
    const QString scheme = absolute.match(target).captured(1).toLower();
    if (secure_ && !scheme.isEmpty() && scheme != QLatin1String("https"))
        return TransferErrors::insecureRedirect(target);
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return TransferErrors::redirectToScheme(scheme.toLatin1());
    return std::nullopt;  // a target of this scheme is followed: the code is of what came after
}

// What libcurl knows of the request, with what only the callbacks saw: the
// socket asked for last, and the body bytes handed out (libcurl's own count
// lags behind a break in the chunked coding).
RequestFacts Request::facts() const
{
    RequestFacts facts = RequestFacts::of(easy_, job_.timeout, attempt_);
    facts.received = handedOut_;
    if (rest_) {
        // The rest of a file is counted as the file, as its row shows it: the
        // overlap asked for again is not among the bytes.
        facts.received += job_.range->from;
        facts.expected = job_.range->total;
    }
    return facts;
}

// libcurl's answer to a chunked coding that does not parse: a receive error
// with no error of the connection, or a failed read of its trailer.
bool Request::brokenChunks(CURLcode code, const RequestFacts &facts) const
{
    const std::vector<QByteArray> codings = head_.values("Transfer-Encoding");
    const bool chunked = std::any_of(codings.begin(), codings.end(),
                                     [](const QByteArray &coding) { return coding.toLower().contains("chunked"); });
    return pastHead_ && chunked &&
           ((code == CURLE_RECV_ERROR && facts.osErrno == 0) || code == CURLE_BAD_FUNCTION_ARGUMENT);
}

// A head too large for libcurl over HTTP/2, told by what arrived.
bool Request::oversizedHttp2Head(CURLcode code, const RequestFacts &facts) const
{
    const bool brokeOff = code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING || code == CURLE_HTTP2 ||
                          code == CURLE_HTTP2_STREAM;
    return http2_ && brokeOff && !inHead_ && !pastHead_ && facts.osErrno == 0 &&
           tlsReceived_ > kHttp2FrameBytes;
}

void Request::requestGoesOut(QByteArrayView head)
{
    pastHead_ = false;  // what comes next answers this request
    const qsizetype lineEnd = head.indexOf('\n');
    http2_ = ResponseHead::withoutLineEnd(lineEnd < 0 ? head : head.first(lineEnd + 1)).endsWith(" HTTP/2");
    tlsReceived_ = 0;
    if (!requestSent_) {
        requestSent_ = true;
        report(icRequestSent);
    }
}

bool Request::stalled()
{
    // The clock is reset whenever the server is heard from and after every
    // wait for room in the body buffer, so a slow reader is no stall. A
    // time-out of zero waits for ever (and libcurl's connect time-out of
    // zero is its default).
    const Clock::time_point now = Clock::now();
    if (std::exchange(heard_, false))
        lastByte_ = now;
    if (job_.timeout.count() <= 0 || now - lastByte_ < job_.timeout)
        return false;
    timedOut_ = true;
    return true;
}

// The blank line after a header section. Decides whether this response is
// the final one; false stops the transfer. The status and the length are
// libcurl's, which are what it acts on.
bool Request::endOfHead()
{
    const long status = head_.status();
    curl_off_t length = -1;
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // An interim response: the real one follows. A switch to another
    // protocol is never asked for, and what follows it is no answer.
    if (status >= 100 && status < 200 && status != kSwitchingProtocols)
        return true;
    // Any other head may be followed by a body, and a chunked one by trailer
    // fields, before the next request goes out (redirects) or the end.
    pastHead_ = true;
    if (status >= 300 && status < 400 && status != kNotModified) {
        // libcurl follows the first target; another reader may take the last.
        const std::vector<QByteArray> targets = head_.values("Location");
        const auto other = std::find_if(targets.begin(), targets.end(),
                                        [&targets](const QByteArray &target) { return target != targets.front(); });
        if (other != targets.end()) {
            ownFailure_ = TransferErrors::conflictingRedirects(facts(),
                                                               targets.front(), *other);
            return false;
        }
        if (!targets.empty() && !targets.front().isEmpty()) {
            redirectTarget_ = targets.front();
            return true;  // libcurl follows it, or stops at the redirect limit
        }
    }
    std::optional<QString> whole;
    if (job_.range) {
        // Only the rest of the same file is taken, once its overlap is seen to
        // be what the file has; the whole file is taken as any answer.
        RangeVerdict verdict = judgeRangeAnswer(head_, length, *job_.range, facts().scheme);
        switch (verdict.kind) {
        case RangeVerdict::Kind::Rest:
            rest_ = true;
            overlap_.begin(job_.range->overlap);
            return true;
        case RangeVerdict::Kind::AskAgain:
            job_.setAskAgain(verdict.why);
            return false;
        case RangeVerdict::Kind::Whole:
            whole = verdict.why;
            break;
        case RangeVerdict::Kind::Other:
            break;
        }
    }
    if (status < 200 || status >= 300) {
        // Not followed (a redirect without a target included): an error page
        // or no file at all, which must not be stored as the download.
        ownFailure_ = TransferErrors::httpStatus(facts(), int(status), head_.reason());
        return false;
    }
    if (const std::optional<QString> refused = checkFinalResponse(head_, length)) {
        ownFailure_ = *refused;
        return false;
    }
    completeResponse(std::move(whole));
    return true;
}

void Request::completeResponse(std::optional<QString> whole)
{
    job_.setAnswer(facts().scheme, std::move(whole));
    completed_ = true;
    bodySince_ = Clock::now();
    observer_.responseCompleted(head_);
}

// Counts a line of a head (a field when `field`), and says whether every
// bound still holds; the first one passed is the report.
bool Request::withinBounds(QByteArrayView line, bool field)
{
    headBytes_ += size_t(line.size());
    allHeadsBytes_ += size_t(line.size());
    headFields_ += field ? 1 : 0;
    allHeadsFields_ += field ? 1 : 0;
    using TransferErrors::HeadScope;
    if (headBytes_ > kMaxHeadBytes)
        ownFailure_ = TransferErrors::oversizedHeader(qsizetype(kMaxHeadBytes), HeadScope::OneHead);
    else if (headFields_ > kMaxHeadFields)
        ownFailure_ = TransferErrors::tooManyHeaderFields(kMaxHeadFields, HeadScope::OneHead);
    else if (allHeadsBytes_ > kMaxAllHeadsBytes)
        ownFailure_ = TransferErrors::oversizedHeader(qsizetype(kMaxAllHeadsBytes), HeadScope::AllHeads);
    else if (allHeadsFields_ > kMaxAllHeadsFields)
        ownFailure_ = TransferErrors::tooManyHeaderFields(kMaxAllHeadsFields, HeadScope::AllHeads);
    else
        return true;
    return false;
}

size_t Request::onHeaderLine(QByteArrayView line)
{
    if (job_.aborted())
        return 0;
    heardFromServer();
    if (!inHead_ && !pastHead_) {
        // libcurl hands over each response's head line by line, its status
        // line first; a line inside a head is a field line, whatever it
        // holds. The status line is checked against the code libcurl read
        // from it, which is what it acts on.
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        headBytes_ = 0;
        headFields_ = 0;
        redirectTarget_.clear();
        inHead_ = true;
        report(icReceivingResponse);
        if (!withinBounds(line, false))
            return 0;
        if (const ResponseHead::Fault fault = head_.begin(line, int(status)); fault != ResponseHead::Fault::None) {
            ownFailure_ = TransferErrors::invalidHeaderLine(facts(),
                                                            ResponseHead::withoutLineEnd(line), fault);
            return 0;
        }
        return line.size();
    }
    const bool blank = isLineEnd(line);
    if (!withinBounds(line, !blank))
        return 0;
    if (pastHead_)
        return line.size();  // trailer fields: nothing reads them
    if (blank) {
        inHead_ = false;
        headBytes_ = 0;  // the trailer fields that may follow are bounded as a head
        headFields_ = 0;
        report(icResponseReceived);
        return endOfHead() ? line.size() : 0;
    }
    if (const ResponseHead::Fault fault = head_.addLine(line); fault != ResponseHead::Fault::None) {
        ownFailure_ = TransferErrors::invalidHeaderLine(facts(), ResponseHead::withoutLineEnd(line), fault,
                                                        head_.lastFieldName());
        return 0;
    }
    return line.size();
}

size_t Request::onBody(const char *data, size_t size)
{
    if (job_.aborted())
        return 0;
    const size_t whole = size;
    if (overlap_.pending()) {
        heardFromServer();
        if (!overlap_.take(data, size)) {
            job_.setAskAgain(OverlapCheck::fileChanged());
            return 0;
        }
        if (!overlap_.pending())
            completeResponse();
    }
    if (!completed_ || size == 0)
        return whole;  // the body of a response that is not handed out, or the overlap
    if (!job_.body.write(data, qsizetype(size)))
        return 0;
    handedOut_ += curl_off_t(size);
    heardFromServer();  // also after a wait for room: a slow reader is no stall
    return whole;
}

template <typename Result, typename Body>
Result Request::guarded(void *self, Result onFailure, Body &&body) noexcept
{
    Request &request = *static_cast<Request *>(self);
    try {
        return body(request);
    } catch (...) {
        request.ownFailure_ = TransferErrors::curlFailure(CURLE_OUT_OF_MEMORY, {});
        return onFailure;
    }
}

curl_socket_t Request::openSocket(void *self, curlsocktype, curl_sockaddr *address)
{
    return guarded(self, CURL_SOCKET_BAD, [address](Request &request) -> curl_socket_t {
        if (request.job_.aborted())
            return CURL_SOCKET_BAD;
        if (!request.connecting_) {
            // The address is known once libcurl asks for a socket to reach it.
            request.report(icHostResolved);
            request.report(icConnecting);
            request.connecting_ = true;
        }
        request.attempt_ = addressOf(*address);
        const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket == CURL_SOCKET_BAD)
            request.attempt_.socketError = errno;  // libcurl reports only that no connection came about
        return socket;
    });
}

int Request::beforeRequest(void *self, char *, char *, int, int)
{
    return guarded(self, int(CURL_PREREQFUNC_ABORT), [](Request &request) -> int {
        if (request.job_.aborted())
            return CURL_PREREQFUNC_ABORT;
        request.connecting_ = false;
        request.requestSent_ = false;
        request.heardFromServer();
        request.report(icConnected);
        request.report(icRequesting);
        return CURL_PREREQFUNC_OK;
    });
}

// The request's head as it goes out (libcurl writes an HTTP/2 request as
// "GET /path HTTP/2", followed by its fields), and the header of each TLS
// record that OpenSSL reads.
int Request::debug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    const QByteArrayView bytes(data, qsizetype(size));
    if (type == CURLINFO_SSL_DATA_IN && bytes.size() == kTlsRecordHeaderBytes && bytes[0] == kTlsApplicationData) {
        static_cast<Request *>(self)->tlsReceived_ += (quint8(bytes[3]) << 8) | quint8(bytes[4]);
        return 0;
    }
    if (type != CURLINFO_HEADER_OUT)
        return 0;
    return guarded(self, 0, [bytes](Request &request) {
        request.requestGoesOut(bytes);
        return 0;
    });
}

size_t Request::headerLine(char *data, size_t size, size_t count, void *self)
{
    return guarded(self, size_t(0), [data, length = size * count](Request &request) {
        return request.onHeaderLine(QByteArrayView(data, qsizetype(length)));
    });
}

size_t Request::bodyBytes(char *data, size_t size, size_t count, void *self)
{
    return guarded(self, size_t(0), [data, length = size * count](Request &request) {
        return request.onBody(data, length);
    });
}

int Request::progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return guarded(self, 1, [](Request &request) {
        return request.job_.aborted() || request.stalled() ? 1 : 0;
    });
}
}

void runCurlRequest(CurlJob &job, RequestObserver &observer)
{
    // A write to a connection that the server has closed raises SIGPIPE.
    blockSignalOnThisThread(SIGPIPE);
    Request(job, observer).run();
}
