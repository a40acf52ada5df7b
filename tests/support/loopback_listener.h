#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The listening half of the tests' servers: a socket on an ephemeral port of
// 127.0.0.1 whose connections are each served on a thread of their own.
// Destroying it stops accepting, shuts down the connections still open (so
// that any send or wait ends at once), joins their threads and closes them.
// Declare it last among a server's members: its threads use the others.
class LoopbackListener {
public:
    // Serves one connection; the listener closes the socket afterwards.
    using ServeConnection = std::function<void(int fd)>;

    explicit LoopbackListener(ServeConnection serve);  // throws std::runtime_error
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    quint16 port() const { return port_; }
    // True once the server is being destroyed: long sends and waits end.
    bool stopping() const { return stopping_; }

private:
    void acceptLoop();
    void serve(int fd);

    const ServeConnection serve_;
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<int> openFds_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// Sends all of `bytes` on a connection, through interruptions; false once the
// peer has gone. A closed peer raises no SIGPIPE.
bool sendAll(int fd, QByteArrayView bytes);
