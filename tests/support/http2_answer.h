#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// What the tests' HTTPS server needs of HTTP/2 to answer one request: the
// answer to it, given as an HTTP/1.1 answer (status line, head, body), as
// the frames that carry it on stream `stream`, and where a client's request
// ends. Fields go as literals (no table, no Huffman code), so the head on
// the wire is as large as it reads.
namespace Http2Answer {

// The client's connection preface, which its first frames follow.
inline constexpr QByteArrayView kClientPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

// The stream of the first request (HEADERS frame) among `received` (the
// preface and the frames after it), once it is there whole; nullopt before.
std::optional<quint32> requestStream(QByteArrayView received);

// The server's settings and its acknowledgement of the client's, then
// HEADERS (with CONTINUATION frames where the head is larger than a frame)
// and DATA with the body, and a GOAWAY that closes the connection after the
// stream. Connection-specific fields of the HTTP/1.1 answer are left out.
QByteArray frames(const QByteArray &http1Answer, quint32 stream);

}
