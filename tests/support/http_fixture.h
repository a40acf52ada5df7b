#pragma once

#include "support/loopback_listener.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A scripted HTTP/1.1 server on 127.0.0.1 for tests of the transfer
// component. It runs on threads of its own with plain sockets, so it answers
// whatever the test's event loop is doing. Every behaviour, good or faulty,
// has a path of its own; each connection serves one request and closes. An
// answer that is the same bytes every time is a row of a table (the bytes it
// sends for the fixture's body); those that stall, trickle, pause, reset or
// never end are code.
class HttpFixture {
public:
    enum class Serve {
        WithLength,        // the body with its Content-Length
        Chunked,           // the body in chunks of varying size
        CloseDelimited,    // the body without a length, ended by closing
        LengthZero,        // "Content-Length: 0", no body
        EmptyChunked,      // a chunked body that is only its last chunk
        LengthEmpty,       // "Content-Length:" with no value, then the body
        LengthNotANumber,  // "Content-Length: abc", then the body
        LengthOver2GiB,    // announces 3000000000 bytes, sends the body, closes
        LengthOverflow,    // a length beyond 64 bits, then the body and close
        NotFound,          // 404 with a body
        ServerError,       // 500 with a body
        RedirectChain,     // three 302 hops, then the body
        RedirectLoop,      // a 302 to itself, for ever
        RedirectNowhere,   // a 302 without Location
        Truncated,         // announces the body, sends half of it, closes
        BrokenChunked,     // a chunk size that is no hex number
        ChunkedCut,        // closes in the middle of a chunk
        ResetMidBody,      // sends half of the body, then resets the connection
        StallAfterBytes,   // announces the body, sends kStallPrefix bytes, then nothing
        StallBeforeHead,   // reads the request and never answers
        Slow,              // the body at about 64 KiB/s
        PausedBody,        // announces the body, sends a part at once, pauses, sends the rest (setPause)
        EndlessHeaderLines,  // header lines that never end
        EndlessHeaderLine,   // one header line that never ends
        // A body without a length that never ends: endlessBody() for as long
        // as the client reads, at about 30 MiB/s; a safety limit of 1 GiB
        // (where the connection is reset) keeps a failed test from filling
        // the disk.
        Endless,
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        // The value of a header, case-insensitive; null when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    static constexpr qsizetype kStallPrefix = 10000;
    static constexpr qsizetype kDefaultBodySize = 100000;

    // Starts listening on an ephemeral port with a pattern body.
    HttpFixture();
    ~HttpFixture();
    HttpFixture(const HttpFixture &) = delete;
    HttpFixture &operator=(const HttpFixture &) = delete;

    quint16 port() const { return listener_.port(); }
    QString url(Serve serve) const;
    static QString path(Serve serve);
    QString url(const QString &path) const;

    // A new path under which the server sends `answer` byte for byte, status
    // line and head included, and then closes the connection.
    QString addRawAnswer(const QByteArray &answer);
    // A new path whose requests `serve` answers itself, on the connection's
    // thread; the connection is closed when it returns.
    using Handler = std::function<void(int fd, const Request &request)>;
    QString addHandler(Handler serve);

    void setBody(const QByteArray &body);
    // Where Serve::PausedBody pauses, and for how long.
    void setPause(qsizetype afterBytes, std::chrono::milliseconds pause);
    QByteArray body() const;
    // What a client may receive of the body before it breaks off (the whole
    // body for the good cases).
    QByteArray bytesSent(Serve serve) const;
    std::vector<Request> requests() const;
    // The first `size` bytes that Serve::Endless sends.
    static QByteArray endlessBody(qsizetype size);

    // A port on 127.0.0.1 that nothing listens on.
    static quint16 unusedPort();

private:
    void serveConnection(int fd);
    void respond(int fd, const Request &request);
    bool waitUntilStopped(int fd);
    void closeGracefully(int fd);
    void sendEndless(int fd);

    mutable std::mutex mutex_;
    QByteArray body_;
    qsizetype pauseAfter_ = kStallPrefix;
    std::chrono::milliseconds pause_{1000};
    std::vector<Request> requests_;
    std::vector<QByteArray> rawAnswers_;  // served under /raw/<index>
    std::vector<std::shared_ptr<const Handler>> handlers_;  // under /handler/<index>
    LoopbackListener listener_;  // last: its threads use the members above
};
