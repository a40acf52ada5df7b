#include "support/http_fixture.h"

#include "support/patterns.h"

#include <QList>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Waits on a socket are cut into steps of this length so that loops can look at stopping() in
// between; a longer step makes the server slower to stop.
constexpr int kPollStepMs = 50;
constexpr qsizetype kMaxRequestHead = 64 * 1024;
constexpr qsizetype kEndlessLimit = qsizetype(16) << 20;  // an endless header stops here after all
constexpr qsizetype kSlowPiece = 4096;
constexpr int kSlowPauseMs = 62;  // 4 KiB per 62 ms: about 64 KiB/s
constexpr std::chrono::seconds kLingerForPeer{2};
constexpr qsizetype kEndlessBlock = 64 * 1024;
constexpr int kEndlessPauseMs = 2;  // a block every 2 ms: about 30 MiB/s
constexpr qsizetype kEndlessSafetyLimit = qsizetype(1) << 30;


// Each field in `fields` must bring its own CRLF, as lengthField() does; the blank line that ends
// the head is added here, so a body can be appended directly.
QByteArray head(const char *statusLine, const QByteArray &fields = {})
{
    return QByteArray(statusLine) + "\r\n" + fields + "Connection: close\r\n\r\n";
}

QByteArray lengthField(qint64 length)
{
    return "Content-Length: " + QByteArray::number(length) + "\r\n";
}

// The size line is hexadecimal and counts the data without its closing CRLF: 100 bytes are
// announced as 64.
QByteArray chunk(QByteArrayView bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes.toByteArray() + "\r\n";
}

const QByteArray &endlessBlock()
{
    static const QByteArray bytes = patternBytes(kEndlessBlock, 99);
    return bytes;
}

QByteArray ok(const QByteArray &fields = {})
{
    return head("HTTP/1.1 200 OK", fields);
}

// The sizes are used in turn and the last chunk takes what is left. The seven sizes add up to
// 70753, so a body of 100000 bytes goes out as 13 chunks, the last of 24033 bytes. An empty body
// yields just the terminating chunk.
QByteArray inChunks(const QByteArray &body)
{
    static constexpr qsizetype kSizes[] = {1, 100, 1000, 4096, 17, 65536, 3};
    QByteArray stream;
    for (qsizetype at = 0, i = 0; at < body.size(); ++i) {
        const qsizetype n = std::min(kSizes[i % std::size(kSizes)], body.size() - at);
        stream += chunk(QByteArrayView(body).sliced(at, n));
        at += n;
    }
    return stream + "0\r\n\r\n";
}

const QByteArray kErrorPage = "<html><body>Fehlerseite</body></html>";

// How much of the body a client may receive before the answer ends or breaks.
enum class Sent { All, Half, First1000, StallPrefix, Nothing };

using S = HttpFixture::Serve;

// The answers that are the same bytes every time: a row gives the bytes
// (made from the fixture's body), which are sent as they are before the
// connection is closed.
struct FixedAnswer {
    // `sent` has to agree with what `bytes` builds: bytesSent() reads the first and respond()
    // sends the second, and nothing compares them.
    S serve;
    const char *path;
    Sent sent;
    QByteArray (*bytes)(const QByteArray &body);
};
// In the rows with an empty or non-numeric length the body does go out, yet `sent` is Nothing: a
// test expects the client to take none of it. 3000000000 is above the signed 32-bit limit of
// 2147483647 but fits in 64 bits, while the 23 digits of the overflow row do not.
const FixedAnswer kFixedAnswers[] = {
    {S::WithLength, "/with-length", Sent::All, [](const QByteArray &b) { return ok(lengthField(b.size())) + b; }},
    {S::Chunked, "/chunked", Sent::All,
     [](const QByteArray &b) { return ok("Transfer-Encoding: chunked\r\n") + inChunks(b); }},
    {S::CloseDelimited, "/close-delimited", Sent::All, [](const QByteArray &b) { return ok() + b; }},
    {S::LengthZero, "/length-zero", Sent::Nothing, [](const QByteArray &) { return ok(lengthField(0)); }},
    {S::EmptyChunked, "/empty-chunked", Sent::Nothing,
     [](const QByteArray &) { return ok("Transfer-Encoding: chunked\r\n") + "0\r\n\r\n"; }},
    {S::LengthEmpty, "/length-empty", Sent::Nothing,
     [](const QByteArray &b) { return ok("Content-Length: \r\n") + b; }},
    {S::LengthNotANumber, "/length-not-a-number", Sent::Nothing,
     [](const QByteArray &b) { return ok("Content-Length: abc\r\n") + b; }},
    {S::LengthOver2GiB, "/length-over-2gib", Sent::All,
     [](const QByteArray &b) { return ok(lengthField(3000000000LL)) + b; }},
    {S::LengthOverflow, "/length-overflow", Sent::All,
     [](const QByteArray &b) { return ok("Content-Length: 99999999999999999999999\r\n") + b; }},
    {S::NotFound, "/not-found", Sent::Nothing,
     [](const QByteArray &) { return head("HTTP/1.1 404 Not Found", lengthField(kErrorPage.size())) + kErrorPage; }},
    {S::ServerError, "/server-error", Sent::Nothing,
     [](const QByteArray &) {
         return head("HTTP/1.1 500 Internal Server Error", lengthField(kErrorPage.size())) + kErrorPage;
     }},
    {S::RedirectLoop, "/redirect-loop", Sent::Nothing,
     [](const QByteArray &) { return head("HTTP/1.1 302 Found", "Location: /redirect-loop\r\n" + lengthField(0)); }},
    {S::RedirectNowhere, "/redirect-nowhere", Sent::Nothing,
     [](const QByteArray &) { return head("HTTP/1.1 302 Found", lengthField(kErrorPage.size())) + kErrorPage; }},
    {S::Truncated, "/truncated", Sent::Half,
     [](const QByteArray &b) { return ok(lengthField(b.size())) + b.left(b.size() / 2); }},
    {S::BrokenChunked, "/broken-chunked", Sent::First1000,
     [](const QByteArray &b) {
         // The body must have at least 1000 bytes here, as first() does not shorten the request.
         // One valid chunk comes before the size line "zz", so the client has accepted data when
         // the error shows.
         return ok("Transfer-Encoding: chunked\r\n") + chunk(QByteArrayView(b).first(1000)) + "zz\r\nnot a chunk\r\n";
     }},
    {S::ChunkedCut, "/chunked-cut", Sent::Half,
     [](const QByteArray &b) {
         // The chunk announces the whole body but carries half: for 100000 bytes the size line is
         // 186a0 and 50000 bytes follow.
         return ok("Transfer-Encoding: chunked\r\n") + QByteArray::number(b.size(), 16) + "\r\n" + b.left(b.size() / 2);
     }},
};

// The answers that behave: they are cut by a reset, stall, trickle, pause
// or never end. Each has its code in respond().
struct Behaviour {
    S serve;
    const char *path;
    Sent sent;
};
// The redirect path stands here so that path() and bytesSent() can find it; respond() handles it
// by its prefix before it searches this table.
constexpr Behaviour kBehaviours[] = {
    {S::RedirectChain, "/redirect/3", Sent::All},  // hops down to /redirect/0, which sends the body
    {S::ResetMidBody, "/reset-mid-body", Sent::Half},
    {S::StallAfterBytes, "/stall-after-bytes", Sent::StallPrefix},
    {S::StallBeforeHead, "/stall-before-head", Sent::Nothing},
    {S::Slow, "/slow", Sent::All},
    {S::PausedBody, "/paused-body", Sent::All},
    {S::EndlessHeaderLines, "/endless-header-lines", Sent::Nothing},
    {S::EndlessHeaderLine, "/endless-header-line", Sent::Nothing},
    {S::Endless, "/endless/body.bin", Sent::Nothing},
};

// `Row` is named by the caller and the table's type is deduced. The pointer leads into a table
// that lives as long as the program, so it may be kept.
template <typename Row>
const Row *rowFor(const auto &table, S serve)
{
    const auto found = std::find_if(std::begin(table), std::end(table), [serve](const Row &r) { return r.serve == serve; });
    return found == std::end(table) ? nullptr : &*found;
}
}

QByteArray HttpFixture::Request::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated. A header sent with no value and one not sent
    // both compare equal to an empty array, so use hasHeader() to tell them apart.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpFixture::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&name](const auto &field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
}

HttpFixture::HttpFixture()
    : body_(patternBytes(kDefaultBodySize)), listener_([this](int fd) { serveConnection(fd); })
{
}

// Members are destroyed in reverse order, so the listener goes before the data its threads use.
HttpFixture::~HttpFixture() = default;

QString HttpFixture::path(Serve serve)
{
    if (const FixedAnswer *fixed = rowFor<FixedAnswer>(kFixedAnswers, serve))
        return QString::fromLatin1(fixed->path);
    if (const Behaviour *behaviour = rowFor<Behaviour>(kBehaviours, serve))
        return QString::fromLatin1(behaviour->path);
    // No table has this path, so a request for it ends in the 404 of respond().
    return QStringLiteral("/unknown");
}

QString HttpFixture::url(Serve serve) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(listener_.port()).arg(path(serve));
}

QString HttpFixture::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(listener_.port()).arg(path);
}

QString HttpFixture::addRawAnswer(const QByteArray &answer)
{
    std::lock_guard lock(mutex_);
    rawAnswers_.push_back(answer);
    // Answers are appended and not removed, so an index handed out stays valid; the first call
    // returns /raw/0.
    return QStringLiteral("/raw/%1").arg(rawAnswers_.size() - 1);
}

QString HttpFixture::addHandler(Handler serve)
{
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::make_shared<const Handler>(std::move(serve)));
    return QStringLiteral("/handler/%1").arg(handlers_.size() - 1);
}

void HttpFixture::setBody(const QByteArray &body)
{
    // An answer already under way keeps the body that respond() copied at its start. bytesSent()
    // works from the current body, so take its result before changing the body again.
    std::lock_guard lock(mutex_);
    body_ = body;
}

void HttpFixture::setPause(qsizetype afterBytes, std::chrono::milliseconds pause)
{
    std::lock_guard lock(mutex_);
    pauseAfter_ = afterBytes;
    pause_ = pause;
}

QByteArray HttpFixture::body() const
{
    std::lock_guard lock(mutex_);
    return body_;
}

QByteArray HttpFixture::bytesSent(Serve serve) const
{
    const QByteArray all = body();
    const FixedAnswer *fixed = rowFor<FixedAnswer>(kFixedAnswers, serve);
    const Behaviour *behaviour = rowFor<Behaviour>(kBehaviours, serve);
    // A value found in neither table counts as Nothing. So does Serve::Endless, by its row;
    // endlessBody() gives the bytes to compare with there.
    switch (fixed ? fixed->sent : behaviour ? behaviour->sent : Sent::Nothing) {
    case Sent::All:
        return all;
    case Sent::Half:
        return all.left(all.size() / 2);
    case Sent::First1000:
        return all.left(1000);
    case Sent::StallPrefix:
        return all.left(kStallPrefix);
    case Sent::Nothing:
        break;
    }
    return {};
}

std::vector<HttpFixture::Request> HttpFixture::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

QByteArray HttpFixture::endlessBody(qsizetype size)
{
    // The block is repeated and its last copy cut, just as sendEndless() puts the blocks on the
    // wire: 100000 bytes are one block of 65536 and 34464 bytes of the next.
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes += endlessBlock().left(size - bytes.size());
    return bytes;
}

quint16 HttpFixture::unusedPort()
{
    // Binding to port 0 lets the kernel pick a free port, which getsockname() then reads back in
    // network byte order.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);  // bound but never listening: nothing answers there
    return ntohs(address.sin_port);
}

void HttpFixture::serveConnection(int fd)
{
    QByteArray received;
    qsizetype end = -1;
    // If the client closes early, or the size limit is reached without a blank line, `end` stays
    // -1 and the connection gets no answer and no entry in requests().
    while (end < 0 && received.size() < kMaxRequestHead && !listener_.stopping()) {
        pollfd client{fd, POLLIN, 0};
        if (::poll(&client, 1, kPollStepMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, n);
        // HTTP methods are written in capitals, while a TLS handshake starts with byte 0x16. The
        // cast is needed because isupper() is undefined for negative char values.
        if (!std::isupper(static_cast<unsigned char>(received.front()))) {
            // Not HTTP at all (a TLS handshake, say): refused as a plain server does.
            sendAll(fd, head("HTTP/1.1 400 Bad Request", lengthField(0)));
            closeGracefully(fd);
            break;
        }
        // The whole buffer is searched again, as the blank line may be split between two reads.
        end = received.indexOf("\r\n\r\n");
    }
    if (end >= 0) {
        Request request;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
        // removes. value() returns an empty array for a missing part, so a malformed request line
        // ends in a 404 and not in an out-of-range access.
        const QList<QByteArray> lines = received.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.emplace_back(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
        }
        {
            // Recorded before the answer, so a client that has received any of it finds its
            // request in requests(). The lock must end before respond(), which locks the same
            // mutex again through body().
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        respond(fd, request);
    }
}

// Waits until the client closes the connection or the server stops. False
// when the server is stopping.
bool HttpFixture::waitUntilStopped(int fd)
{
    while (!listener_.stopping()) {
        pollfd client{fd, POLLIN, 0};
        if (::poll(&client, 1, kPollStepMs) > 0) {
            char buffer[4096];
            // Whatever else the client sends is read and dropped; zero or an error means that the
            // connection is gone.
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                return true;
        }
    }
    return false;
}

// Closes the sending side and lets the client read everything before the
// socket goes, so that no reset overtakes the last bytes.
void HttpFixture::closeGracefully(int fd)
{
    ::shutdown(fd, SHUT_WR);
    // A client that keeps its side open holds this thread for two seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + kLingerForPeer;
    while (!listener_.stopping() && std::chrono::steady_clock::now() < deadline) {
        pollfd client{fd, POLLIN, 0};
        if (::poll(&client, 1, kPollStepMs) > 0) {
            char buffer[4096];
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    }
}

void HttpFixture::respond(int fd, const Request &request)
{
    const QByteArray all = body();
    const QString path = QString::fromLatin1(request.path).section(QLatin1Char('?'), 0, 0);  // a query changes nothing
    const auto fixed = std::find_if(std::begin(kFixedAnswers), std::end(kFixedAnswers),
                                    [&path](const FixedAnswer &row) { return path == QLatin1String(row.path); });
    if (fixed != std::end(kFixedAnswers)) {
        sendAll(fd, fixed->bytes(all));
        closeGracefully(fd);
        return;
    }
    if (path.startsWith(QLatin1String("/redirect/"))) {
        const int hop = path.mid(10).toInt();
        if (hop > 0)
            sendAll(fd, head("HTTP/1.1 302 Found",
                             "Location: /redirect/" + QByteArray::number(hop - 1) + "\r\n" + lengthField(0)));
        else
            sendAll(fd, ok(lengthField(all.size())) + all);
        closeGracefully(fd);
        return;
    }
    if (path.startsWith(QLatin1String("/handler/"))) {
        std::shared_ptr<const Handler> handler;
        {
            std::lock_guard lock(mutex_);
            const qsizetype index = path.mid(9).toLongLong();
            if (index >= 0 && index < qsizetype(handlers_.size()))
                handler = handlers_[size_t(index)];
        }
        if (handler)
            (*handler)(fd, request);
        closeGracefully(fd);
        return;
    }
    if (path.startsWith(QLatin1String("/raw/"))) {
        QByteArray answer;
        {
            std::lock_guard lock(mutex_);
            const qsizetype index = path.mid(5).toLongLong();
            if (index >= 0 && index < qsizetype(rawAnswers_.size()))
                answer = rawAnswers_[size_t(index)];
        }
        sendAll(fd, answer);
        closeGracefully(fd);
        return;
    }
    const auto behaviour = std::find_if(std::begin(kBehaviours), std::end(kBehaviours),
                                        [&path](const Behaviour &row) { return path == QLatin1String(row.path); });
    if (behaviour == std::end(kBehaviours)) {
        sendAll(fd, head("HTTP/1.1 404 Not Found", lengthField(kErrorPage.size())) + kErrorPage);
        closeGracefully(fd);
        return;
    }

    switch (behaviour->serve) {
    case Serve::ResetMidBody: {
        sendAll(fd, ok(lengthField(all.size())) + all.left(all.size() / 2));
        // Give the client time to read what was sent; then a hard reset.
        pollfd client{fd, POLLIN, 0};
        ::poll(&client, 1, 200);
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        return;
    }
    case Serve::StallAfterBytes:
        sendAll(fd, ok(lengthField(all.size())) + all.left(kStallPrefix));
        waitUntilStopped(fd);
        return;
    case Serve::StallBeforeHead:
        waitUntilStopped(fd);
        return;
    case Serve::Slow:
        if (!sendAll(fd, ok(lengthField(all.size()))))
            return;
        for (qsizetype at = 0; at < all.size() && !listener_.stopping(); at += kSlowPiece) {
            if (!sendAll(fd, QByteArrayView(all).sliced(at, std::min(kSlowPiece, all.size() - at))))
                return;
            pollfd client{fd, POLLIN, 0};
            if (::poll(&client, 1, kSlowPauseMs) > 0)
                return;  // the client closed
        }
        break;
    case Serve::PausedBody: {
        qsizetype afterBytes = 0;
        std::chrono::milliseconds pause{};
        {
            std::lock_guard lock(mutex_);
            afterBytes = std::min(pauseAfter_, all.size());
            pause = pause_;
        }
        if (!sendAll(fd, ok(lengthField(all.size())) + all.first(afterBytes)))
            return;
        pollfd client{fd, POLLIN, 0};
        if (::poll(&client, 1, int(pause.count())) > 0)
            return;  // the client closed
        sendAll(fd, QByteArrayView(all).sliced(afterBytes));
        break;
    }
    case Serve::EndlessHeaderLines: {
        bool open = sendAll(fd, "HTTP/1.1 200 OK\r\n");
        const QByteArray line = "X-Filler: " + QByteArray(100, 'a') + "\r\n";
        for (qsizetype sent = 0; open && !listener_.stopping() && sent < kEndlessLimit; sent += line.size())
            open = sendAll(fd, line);
        return;
    }
    case Serve::EndlessHeaderLine: {
        bool open = sendAll(fd, "HTTP/1.1 200 OK\r\nX-Endless: ");
        const QByteArray piece(4096, 'a');
        for (qsizetype sent = 0; open && !listener_.stopping() && sent < kEndlessLimit; sent += piece.size())
            open = sendAll(fd, piece);
        return;
    }
    case Serve::Endless:
        sendEndless(fd);
        return;
    default:
        break;  // the fixed answers and the redirect chain are served above
    }
    closeGracefully(fd);
}

// Sends the endless body until the client goes or the server stops.
void HttpFixture::sendEndless(int fd)
{
    // `pending` holds what the socket has not taken yet, at first the head. With no Content-Length
    // and no chunks, the client can tell the end of the body only by the close.
    QByteArray pending = head("HTTP/1.1 200 OK", "Content-Type: application/octet-stream\r\n");
    qsizetype sentTotal = 0;
    while (!listener_.stopping() && sentTotal < kEndlessSafetyLimit) {
        pollfd client{fd, POLLOUT, 0};
        if (::poll(&client, 1, kPollStepMs) <= 0)
            continue;
        if (client.revents & (POLLERR | POLLHUP))
            return;
        if (pending.isEmpty()) {
            // A pause between blocks keeps the files that tests write small;
            // a body that never ends is still one.
            pollfd closed{fd, POLLRDHUP, 0};
            // POLLRDHUP reports the client's closing and not data it sends, so the poll otherwise
            // sleeps for the full pause.
            if (::poll(&closed, 1, kEndlessPauseMs) > 0)
                return;
            pending = endlessBlock();
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error where SIGPIPE would end
        // the test process. MSG_DONTWAIT returns when the buffer is full, so the loop gets back to
        // stopping().
        const ssize_t sent = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return;  // the client has gone
        // A send may take part of the block; the rest stays first in line, which keeps the stream
        // equal to endlessBody().
        pending.remove(0, sent);
        sentTotal += sent;
    }
    // The total includes the head. A loop left because the server is stopping does not come in
    // here unless the limit was reached too.
    if (sentTotal >= kEndlessSafetyLimit) {
        const linger hard{1, 0};  // a reset, so that the body cannot pass for whole
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
}
