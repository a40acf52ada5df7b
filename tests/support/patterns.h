#pragma once

#include <QByteArray>

// Bytes that differ at every position of a kilobyte, so a lost, doubled or
// reordered chunk shows in a comparison.
inline QByteArray patternBytes(qsizetype size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xff);
    }
    return bytes;
}
