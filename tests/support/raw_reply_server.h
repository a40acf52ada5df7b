#pragma once

#include <QByteArray>
#include <atomic>
#include <thread>

// A server on 127.0.0.1 that answers every connection with the same bytes,
// sent as they are, and then closes it, whatever was asked: a proxy that
// refuses every CONNECT, for one. (HttpFixture::addRawAnswer serves such
// bytes under a path of their own.)
class RawReplyServer {
public:
    explicit RawReplyServer(QByteArray reply);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer &) = delete;
    RawReplyServer &operator=(const RawReplyServer &) = delete;

    quint16 port() const { return port_; }

private:
    void serve();

    const QByteArray reply_;
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
