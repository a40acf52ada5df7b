#include "support/http2_answer.h"

#include <QList>

namespace {
constexpr qsizetype kFrameHeader = 9;
constexpr qsizetype kMaxFramePayload = 16384;  // the size every peer takes before its settings say more
enum Type : char { Data = 0x0, Headers = 0x1, Settings = 0x4, GoAway = 0x7, Continuation = 0x9 };
enum Flag : char { None = 0x0, EndStream = 0x1, Ack = 0x1, EndHeaders = 0x4 };
constexpr char kStatusIndex = 0x08;  // ":status" in the static table, as a name for a literal without indexing

QByteArray number(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

QByteArray frame(Type type, char flags, quint32 stream, QByteArrayView payload)
{
    return number(quint32(payload.size()), 3) + char(type) + flags + number(stream & 0x7fffffff, 4) +
           payload.toByteArray();
}

// An integer of HPACK with a prefix of 7 bits, the string's length.
QByteArray length(qsizetype value)
{
    constexpr qsizetype kPrefix = 127;
    if (value < kPrefix)
        return QByteArray(1, char(value));
    QByteArray out(1, char(kPrefix));
    for (value -= kPrefix; value >= 128; value /= 128)
        out += char(0x80 | (value % 128));
    return out + char(value);
}

QByteArray text(QByteArrayView bytes)
{
    return length(bytes.size()) + bytes.toByteArray();
}

bool connectionSpecific(const QByteArray &name)
{
    for (const char *field : {"connection", "keep-alive", "proxy-connection", "transfer-encoding", "upgrade"})
        if (name == field)
            return true;
    return false;
}
}

namespace Http2Answer {

std::optional<quint32> requestStream(QByteArrayView received)
{
    if (!received.startsWith(kClientPreface))
        return std::nullopt;
    for (qsizetype at = kClientPreface.size(); at + kFrameHeader <= received.size();) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(received[at + i])); };
        const qsizetype size = qsizetype((byte(0) << 16) | (byte(1) << 8) | byte(2));
        if (at + kFrameHeader + size > received.size())
            return std::nullopt;
        if (received[at + 3] == Headers)
            return ((byte(5) << 24) | (byte(6) << 16) | (byte(7) << 8) | byte(8)) & 0x7fffffff;
        at += kFrameHeader + size;
    }
    return std::nullopt;
}

QByteArray frames(const QByteArray &http1Answer, quint32 stream)
{
    const qsizetype headEnd = http1Answer.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = http1Answer.left(headEnd).split('\n');
    const QByteArray body = headEnd < 0 ? QByteArray() : http1Answer.mid(headEnd + 4);
    QByteArray block = kStatusIndex + text(lines.value(0).split(' ').value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).toLower();
        if (colon > 0 && !connectionSpecific(name))
            block += char(0x00) + text(name) + text(line.mid(colon + 1).trimmed());
    }
    QByteArray out = frame(Settings, None, 0, {}) + frame(Settings, Ack, 0, {});
    for (qsizetype at = 0; at == 0 || at < block.size(); at += kMaxFramePayload) {
        const bool last = at + kMaxFramePayload >= block.size();
        out += frame(at == 0 ? Headers : Continuation, last ? EndHeaders : None, stream,
                     QByteArrayView(block).sliced(at, std::min(kMaxFramePayload, block.size() - at)));
    }
    for (qsizetype at = 0; at < body.size(); at += kMaxFramePayload)
        out += frame(Data, None, stream, QByteArrayView(body).sliced(at, std::min(kMaxFramePayload, body.size() - at)));
    out += frame(Data, EndStream, stream, {});
    return out + frame(GoAway, None, 0, number(stream, 4) + number(0, 4));  // last stream, no error
}

}
