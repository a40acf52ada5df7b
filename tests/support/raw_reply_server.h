#pragma once

#include <QByteArray>
#include <atomic>
#include <thread>

// A server on 127.0.0.1 that answers every connection with the same bytes,
// sent as they are, and then closes it: for replies that a well-behaved
// server would never make (odd status lines, foreign reason phrases, a
// proxy's refusal, a body cut off after a huge announced length).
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
