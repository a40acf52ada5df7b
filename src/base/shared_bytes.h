#pragma once

#include <QByteArray>

// Byte arrays that view part of another's storage instead of copying it: the
// body passes through the program in blocks, and each block is copied once,
// when it arrives, however many hands it passes through after that. A view
// keeps the storage alive and, like any shared QByteArray, copies before it
// changes, so nobody writes into bytes that another still sees. (Qt 6.4's
// QByteArray shows its storage only when it is not const.)
namespace SharedBytes {

// `n` bytes of `whole` from `pos` on.
inline QByteArray slice(QByteArray &whole, qsizetype pos, qsizetype n)
{
    QByteArray::DataPointer view = whole.data_ptr();
    view.ptr += pos;
    view.size = n;
    return QByteArray(std::move(view));
}

// Whether `next` begins in the same storage exactly where `bytes` ends.
inline bool continues(QByteArray &bytes, QByteArray &next)
{
    const QByteArray::DataPointer &a = bytes.data_ptr();
    const QByteArray::DataPointer &b = next.data_ptr();
    return a.isSharedWith(b) && a.data() + a.size == b.data();
}

// Makes `bytes` also view `next`, which continues it (see continues()).
inline void extend(QByteArray &bytes, const QByteArray &next)
{
    bytes.data_ptr().size += next.size();
}

}  // namespace SharedBytes
