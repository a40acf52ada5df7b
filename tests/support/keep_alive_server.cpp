/*
 * Serves scripted answers over connections that stay open between requests. Each connection runs
 * serve() on a thread of the listener, which gathers bytes up to the blank line, looks the path up
 * among the answers, records the request and sends the bytes. Tests set answers and read the
 * records from their own thread, so these and the connection count are shared under mutex_.
 */
#include "support/keep_alive_server.h"

#include <QList>
#include <cctype>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace {
constexpr qsizetype kMaxRequestHead = 64 * 1024;
constexpr int kPollStepMs = 50;
}

KeepAliveServer::KeepAliveServer() : listener_([this](int fd) { serve(fd); }) {}

QString KeepAliveServer::url(const QString &path) const
{
    // The path must begin with a slash, since it follows the port directly.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(listener_.port()).arg(path);
}

void KeepAliveServer::setAnswer(const QString &path, const QByteArray &answer, Then then)
{
    std::lock_guard lock(mutex_);
    answers_[path.toUtf8()] = {answer, then};
}

QByteArray KeepAliveServer::ok(const QByteArray &body, const QByteArray &moreFields)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + moreFields + "\r\n"
        + body;
}

int KeepAliveServer::connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

std::vector<KeepAliveServer::Request> KeepAliveServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void KeepAliveServer::serve(int fd)
{
    int connection = 0;
    {
        std::lock_guard lock(mutex_);
        // The first connection gets number 0, while connections() then returns 1.
        connection = connections_++;
    }
    QByteArray received;
    char buffer[4096];
    while (!listener_.stopping()) {
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0) {
            if (received.size() > kMaxRequestHead)
                return;
            pollfd readable{fd, POLLIN, 0};
            // The short timeout lets the loop look at stopping() again while the client is silent.
            if (::poll(&readable, 1, kPollStepMs) <= 0)
                continue;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return;  // the client closed
            received.append(buffer, got);
            if (!std::isupper(static_cast<unsigned char>(received.front()))) {
                // Not HTTP at all (a TLS handshake, say): refused as a plain server does.
                sendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return;
            }
            continue;
        }
        // "GET /a HTTP/1.1" gives "/a"; a request line without a second word gives an empty path.
        Request request{connection, received.left(received.indexOf("\r\n")).split(' ').value(1),
                        received.left(end)};
        // Bytes after the blank line stay, so a request that has already arrived is served without
        // another read.
        received.remove(0, end + 4);
        Answer answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Then::KeepOpen};
        {
            std::lock_guard lock(mutex_);
            if (const auto found = answers_.find(request.path); found != answers_.end())
                answer = found->second;
            // Moved from only after the lookup above has used its path, and recorded before the
            // answer goes out, so a client that has its answer finds the request in requests().
            requests_.push_back(std::move(request));
        }
        sendAll(fd, answer.bytes);
        if (answer.then == Then::Close)
            return;
        if (answer.then == Then::Stall) {
            while (!listener_.stopping()) {
                // Waits for the peer's closing rather than for input, so further bytes from the
                // client do not end the stall.
                pollfd closed{fd, POLLRDHUP, 0};
                if (::poll(&closed, 1, kPollStepMs) > 0)
                    return;
            }
            return;
        }
    }
}
