/*
 * Sends every client the same repeating block as a body without an end, whatever it asks for. An
 * acceptor thread starts one serve() thread per connection; each stops when the client leaves, the
 * server is destroyed or the size limit is reached. bodyPrefix() builds the expected bytes from
 * the same block, so a test can compare what it received.
 */
#include "support/soak_server.h"

#include "support/patterns.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kPollStepMs = 50;
constexpr qsizetype kBlockSize = 64 * 1024;
constexpr int kPauseMs = 2;  // about 30 MiB/s
// A test that fails to stop the download must not fill the disk: the body
// breaks off here after all.
constexpr qsizetype kSafetyLimit = qsizetype(1) << 30;

const QByteArray &block()
{
    // Built once, on first use; C++ makes this initialisation safe even when several connection
    // threads arrive together.
    static const QByteArray bytes = patternBytes(kBlockSize, 99);
    return bytes;
}
}

SoakServer::SoakServer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listenFd_, 16) != 0
        || ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("endless test server: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

SoakServer::~SoakServer()
{
    // Joining the acceptor first fixes the set of threads and descriptors. The lock must be free
    // again before the joins, since each serve() needs it to remove its descriptor.
    stopping_ = true;
    acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        for (const int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);  // ends a blocked send at once
    }
    for (std::thread &thread : threads_)
        thread.join();
    ::close(listenFd_);
}

QString SoakServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QByteArray SoakServer::bodyPrefix(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size);
    // For a size of 100000 the first round adds 65536 bytes and the second the remaining 34464,
    // taken from the start of the block again, just as serve() repeats it.
    while (bytes.size() < size)
        bytes += block().left(size - bytes.size());
    return bytes;
}

void SoakServer::acceptLoop()
{
    while (!stopping_) {
        pollfd listening{listenFd_, POLLIN, 0};
        if (::poll(&listening, 1, kPollStepMs) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++connections_;
        std::lock_guard lock(mutex_);
        // The descriptor is listed before its thread exists, so the thread's erase at the end
        // finds it.
        openFds_.push_back(fd);
        threads_.emplace_back([this, fd] { serve(fd); });
    }
}

void SoakServer::serve(int fd)
{
    // The request head is read and not looked at.
    QByteArray received;
    while (!stopping_ && !received.contains("\r\n\r\n")) {
        pollfd client{fd, POLLIN, 0};
        if (::poll(&client, 1, kPollStepMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    // Without a Content-Length the body lasts until the connection ends, which is what lets it go
    // on indefinitely.
    QByteArray pending = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    // Counts the response head too, so the limit applies to all bytes sent and not to the body
    // alone.
    qsizetype sentTotal = 0;
    while (!stopping_ && sentTotal < kSafetyLimit) {
        // Waiting for room in short steps keeps a client that has stopped reading from holding up
        // the check of stopping_.
        pollfd client{fd, POLLOUT, 0};
        if (::poll(&client, 1, kPollStepMs) <= 0)
            continue;
        if (client.revents & (POLLERR | POLLHUP))
            break;
        if (pending.isEmpty()) {
            // A pause between blocks keeps the files that tests write small;
            // a body that never ends is still one.
            pollfd closed{fd, POLLRDHUP, 0};
            if (::poll(&closed, 1, kPauseMs) > 0)
                break;
            // The assignment shares the block's data; the first remove() on pending detaches a
            // copy, so the common block stays intact.
            pending = block();
        }
        // MSG_DONTWAIT turns a full socket buffer into EAGAIN, which leads back to the poll
        // instead of blocking here.
        const ssize_t sent = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            break;  // the client has gone
        // A partial send leaves the rest in pending, and no pause or new block comes before it is
        // gone.
        pending.remove(0, sent);
        sentTotal += sent;
    }
    if (sentTotal >= kSafetyLimit) {
        const linger hard{1, 0};  // a reset, so that the body cannot pass for whole
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    // Removal and close share the lock, so the destructor cannot shut down a descriptor number
    // that has been closed and reused.
    std::lock_guard lock(mutex_);
    std::erase(openFds_, fd);
    ::close(fd);
}
