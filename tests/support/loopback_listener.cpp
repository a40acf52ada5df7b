/*
 * Accepts loopback connections on one thread and serves each on another. The constructor binds,
 * learns the port and starts acceptLoop(), which lists every descriptor in openFds_ and starts its
 * thread. The destructor ends all of this in a fixed order, with mutex_ guarding the list of
 * descriptors against threads that finish meanwhile.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kPollStepMs = 50;  // how soon the acceptor notices that it is to stop
constexpr int kBacklog = 16;
}

LoopbackListener::LoopbackListener(ServeConnection serve) : serve_(std::move(serve))
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the kernel for a free one; getsockname then reads back which it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listenFd_, kBacklog) != 0
        || ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listenFd_ >= 0)
            ::close(listenFd_);
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackListener::~LoopbackListener()
{
    // The acceptor goes first, so that no descriptor or thread is added afterwards. The lock is
    // released before the joins because each serve() takes it to finish.
    stopping_ = true;
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        for (const int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread &connection : connections_)
        connection.join();
    ::close(listenFd_);
}

void LoopbackListener::acceptLoop()
{
    while (!stopping_) {
        pollfd listening{listenFd_, POLLIN, 0};
        if (::poll(&listening, 1, kPollStepMs) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex_);
        // Listed before its thread starts, so that the erase in serve() finds it.
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackListener::serve(int fd)
{
    serve_(fd);
    // Erasing and closing under one lock keeps the destructor from shutting down a number that the
    // system has already given to another file.
    std::lock_guard lock(mutex_);
    std::erase(openFds_, fd);
    ::close(fd);
}

bool sendAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t sent = ::send(fd, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // send may take only a part: of 10 bytes with 4 sent, the last 6 go round again.
        bytes = bytes.sliced(sent);
    }
    return true;
}
