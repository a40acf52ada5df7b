#pragma once

#include "support/loopback_listener.h"

#include <QByteArray>

// A server on 127.0.0.1 that answers every connection with the same bytes,
// sent as they are, and then closes it, whatever was asked: a proxy that
// refuses every CONNECT, for one. (HttpFixture::addRawAnswer serves such
// bytes under a path of their own.)
class RawReplyServer {
public:
    explicit RawReplyServer(QByteArray reply);
    RawReplyServer(const RawReplyServer &) = delete;
    RawReplyServer &operator=(const RawReplyServer &) = delete;

    quint16 port() const { return listener_.port(); }

private:
    void serve(int fd);

    const QByteArray reply_;
    LoopbackListener listener_;  // last: its threads use the reply
};
