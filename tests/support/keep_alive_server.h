#pragma once

#include "support/loopback_listener.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <mutex>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 that serves one request after another on
// a connection, as servers keep connections alive, and counts its
// connections: for tests of the reuse of connections between downloads.
// Answers are raw bytes (status line, head and body) set per path; a path
// without one is answered 404 with an empty body, and the connection kept.
// What is not HTTP at all (a TLS handshake) is answered 400, and closed.
class KeepAliveServer {
public:
    enum class Then {
        KeepOpen,  // waits for the next request on the connection
        Close,     // closes the connection, without saying so in the answer
        Stall,     // sends nothing more and waits until the client closes
    };
    struct Request {
        int connection = 0;  // 0 for the first connection, and so on
        QByteArray path;
        QByteArray head;
    };

    KeepAliveServer();
    KeepAliveServer(const KeepAliveServer &) = delete;
    KeepAliveServer &operator=(const KeepAliveServer &) = delete;

    QString url(const QString &path) const;
    void setAnswer(const QString &path, const QByteArray &answer, Then then = Then::KeepOpen);
    // An answer of status 200 with the body and its length.
    static QByteArray ok(const QByteArray &body, const QByteArray &moreFields = {});

    int connections() const;
    std::vector<Request> requests() const;

private:
    struct Answer {
        QByteArray bytes;
        Then then = Then::KeepOpen;
    };
    void serve(int fd);

    mutable std::mutex mutex_;
    std::map<QByteArray, Answer> answers_;
    std::vector<Request> requests_;
    int connections_ = 0;
    LoopbackListener listener_;  // last: its threads use the members above
};
