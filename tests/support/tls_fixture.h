#pragma once

#include "support/loopback_listener.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// An HTTPS server on 127.0.0.1 that sends raw answers, for tests of what a
// download begun over https may be led to. Its certificate, made when it
// starts, is for 127.0.0.1 and signed by itself: a client trusts it by
// taking certificatePem() as its certificate authority. Each connection
// serves one request and closes, or, kept open, one request after another.
// It speaks HTTP/1.1, and HTTP/2 to a client that asks for it once
// answerHttp2() is called.
class TlsFixture {
public:
    // What is wrong with the certificate, for tests of how it is refused.
    enum class Certificate {
        Valid,      // for 127.0.0.1, valid from a minute ago for a day
        Expired,    // for 127.0.0.1, expired yesterday
        OtherName,  // valid, but for the name other.example only
    };
    enum class Connections {
        OnePerRequest,  // closed after the answer
        // Kept for the next request after an answer that does not say
        // "Connection: close"; the server waits as long as the client does
        // (an answer shorter than its length stalls).
        KeptOpen,
    };

    explicit TlsFixture(Certificate kind = Certificate::Valid, Connections connections = Connections::OnePerRequest);
    ~TlsFixture();
    TlsFixture(const TlsFixture &) = delete;
    TlsFixture &operator=(const TlsFixture &) = delete;

    QByteArray certificatePem() const { return certificatePem_; }
    QString url(const QString &path) const;
    // A new path under which the server sends `answer` byte for byte, status
    // line and head included, and then closes the connection.
    QString addRawAnswer(const QByteArray &answer);
    // From now on the server offers HTTP/2 (ALPN), and answers every
    // request made that way with `answer`, an HTTP/1.1 answer sent as its
    // HTTP/2 frames, whatever the path.
    void answerHttp2(const QByteArray &answer);

    quint16 port() const;
    // The connections accepted so far (their handshake done), and of those
    // the ones that resumed a TLS session of an earlier one.
    int connections() const;
    int resumedSessions() const;

private:
    struct Tls;
    void serveConnection(int fd);
    std::optional<QByteArray> http2Answer() const;

    std::unique_ptr<Tls> tls_;
    QByteArray certificatePem_;
    const Connections kept_;
    mutable std::mutex mutex_;
    std::vector<QByteArray> rawAnswers_;  // served under /raw/<index>
    std::optional<QByteArray> http2Answer_;
    int connections_ = 0;
    int resumed_ = 0;
    std::unique_ptr<LoopbackListener> listener_;  // last: its threads use the members above
};
