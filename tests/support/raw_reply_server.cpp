/*
 * Sends one fixed reply on each connection once the request's head has been read, and then ends
 * the sending side; the listener closes the socket.
 */
#include "support/raw_reply_server.h"

#include <cerrno>
#include <sys/socket.h>

namespace {
constexpr qsizetype kMaxRequestHead = 64 * 1024;

// Reads the request's head, so that the client has sent it before the reply.
void readRequestHead(int fd)
{
    QByteArray head;
    char buffer[4096];
    // The reply follows even if the head is cut short by the client or reaches the size limit.
    while (!head.contains("\r\n\r\n") && head.size() < kMaxRequestHead) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        head.append(buffer, got);
    }
}

}

RawReplyServer::RawReplyServer(QByteArray reply)
    : reply_(std::move(reply)), listener_([this](int fd) { serve(fd); })
{
}

void RawReplyServer::serve(int fd)
{
    readRequestHead(fd);
    sendAll(fd, reply_);
    ::shutdown(fd, SHUT_WR);
}
