#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A loopback HTTP server whose every response is a body that never ends:
// "200 OK" without a length, then a repeating pattern for as long as the
// client reads, at about 30 MiB/s (up to a safety limit of 1 GiB, where the
// connection is reset). It serves on threads of its own, so it keeps sending whatever the
// test's event loop is doing.
class SoakServer {
public:
    SoakServer();
    ~SoakServer();
    SoakServer(const SoakServer &) = delete;
    SoakServer &operator=(const SoakServer &) = delete;

    // Any path gives the endless body.
    QString url(const QString &path) const;
    // The first `size` bytes of the endless body.
    static QByteArray bodyPrefix(qsizetype size);
    // Connections served so far.
    int connections() const { return connections_.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<int> openFds_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};
