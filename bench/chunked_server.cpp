// A small HTTP/1.1 server on 127.0.0.1 for the chunked-body benchmark: it
// answers GET /chunk-<size>-<total>.bin with <total> bytes of a fixed
// pseudo-random body in chunks of <size> bytes (the last one shorter), then
// closes the connection. The body is the same for every chunk size.
//
//   chunked_server              serves; prints "port=N" once it listens
//   chunked_server --body N     writes the first N bytes of the body to stdout
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
// The body, byte by byte.
class Body {
public:
    unsigned char next()
    {
        // A xorshift step on 32 bits: a nonzero state never becomes zero, whereas a zero state
        // would yield zeros forever, so the seed must not be 0. The order and widths of the shifts
        // fix the byte sequence.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<unsigned char>(state_ & 0xff);
    }

private:
    std::uint32_t state_ = 2463534242u;
};

// Loops because send may take only part of the data; false means the connection is no longer
// usable.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// Serves one request on fd and leaves it open on every path; the calling thread closes it.
void answer(int fd)
{
    std::string request;
    char buffer[4096];
    // A request may arrive in pieces, so reading goes on until the blank line that ends the
    // headers. The size limit stops a client that never sends one.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, size_t(got));
    }
    unsigned long long size = 0, total = 0;
    // A size of 0 is refused because the loop below would then never advance.
    if (std::sscanf(request.c_str(), "GET /chunk-%llu-%llu.bin ", &size, &total) != 2 || size == 0) {
        const char notFound[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(fd, notFound, sizeof notFound - 1);
        return;
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                             "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    if (!sendAll(fd, head.data(), head.size()))
        return;
    Body body;
    std::vector<char> wire;
    wire.reserve(size_t(1) << 20);
    char line[32];
    for (unsigned long long sent = 0; sent < total;) {
        // For size 1000 and total 2500 the chunks hold 1000, 1000 and 500 bytes, announced in hex
        // as 3e8, 3e8 and 1f4.
        const unsigned long long n = std::min(size, total - sent);
        const int lineSize = std::snprintf(line, sizeof line, "%llx\r\n", n);
        wire.insert(wire.end(), line, line + lineSize);
        for (unsigned long long i = 0; i < n; ++i)
            wire.push_back(char(body.next()));
        wire.push_back('\r');
        wire.push_back('\n');
        sent += n;
        // Chunks are gathered to about 1 MiB per send, so small ones don't cost a system call
        // each. With 16-byte chunks, each 22 bytes on the wire, that is 47660 chunks.
        if (wire.size() >= (size_t(1) << 20) - 64 || sent == total) {
            if (sent == total) {
                const char last[] = "0\r\n\r\n";
                wire.insert(wire.end(), last, last + sizeof last - 1);
            }
            if (!sendAll(fd, wire.data(), wire.size()))
                return;
            wire.clear();
        }
    }
    ::shutdown(fd, SHUT_WR);
    // Reads until the client closes or an error comes: closing with unread input could reset the
    // connection and lose the end of the body.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--body") == 0) {
        // Starts from the same seed as answer(), so the output matches the body a client decodes.
        Body body;
        std::vector<char> out(size_t(1) << 20);
        for (long long left = std::atoll(argv[2]); left > 0;) {
            const size_t n = size_t(std::min<long long>(left, (long long)out.size()));
            for (size_t i = 0; i < n; ++i)
                out[i] = char(body.next());
            std::fwrite(out.data(), 1, n, stdout);
            left -= (long long)n;
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: chunked_server [--body BYTES]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one; getsockname writes it back into address
    // for the line printed below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("chunked_server");
        return 1;
    }
    std::printf("port=%d\n", ntohs(address.sin_port));
    // Stdout is buffered when piped, and the accept loop would otherwise keep the port from the
    // reader.
    std::fflush(stdout);
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            std::perror("chunked_server: accept");
            return 1;
        }
        // Each connection gets its own thread, which owns its copy of fd, so a slow client doesn't
        // hold up the next.
        std::thread([fd] {
            answer(fd);
            ::close(fd);
        }).detach();
    }
}
