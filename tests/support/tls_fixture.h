#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An HTTPS server on 127.0.0.1 that sends raw answers, for tests of what a
// download begun over https may be led to. Its certificate, made when it
// starts, is for 127.0.0.1 and signed by itself: a client trusts it by
// taking certificatePem() as its certificate authority. Each connection
// serves one request and closes.
class TlsFixture {
public:
    TlsFixture();
    ~TlsFixture();
    TlsFixture(const TlsFixture &) = delete;
    TlsFixture &operator=(const TlsFixture &) = delete;

    QByteArray certificatePem() const { return certificatePem_; }
    QString url(const QString &path) const;
    // A new path under which the server sends `answer` byte for byte, status
    // line and head included, and then closes the connection.
    QString addRawAnswer(const QByteArray &answer);

private:
    struct Tls;
    void acceptLoop();
    void serveConnection(int fd);

    std::unique_ptr<Tls> tls_;
    QByteArray certificatePem_;
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<QByteArray> rawAnswers_;  // served under /raw/<index>
    std::vector<int> openFds_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
