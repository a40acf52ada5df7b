#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// The announced length of a response body from its header text: a whole
// number in the 64-bit range, or a Failure.
qint64 parseContentLength(const QString &text);

// The `Progress` cell's text read as a number, plus `bytes`, written back as
// a plain decimal whole number. Throws Failure when the text is no number.
QString addToProgress(const QString &progress, qint64 bytes);

// The `Progress` cell of a running download, read, added to and written back
// at every chunk. It remembers the text it wrote last and the number behind
// it: a cell that still holds that very text (the same shared string, which
// no one can have changed) needs no parse. A cell written by anyone else is
// read as addToProgress reads it.
//
// The texts it hands out take turns between two strings of its own: the one
// written before the last is no longer in the cell, so its storage is
// usually nobody else's and the new digits go into it without an allocation.
// Of its digits, only those that the bytes since then change are written.
// Where someone still holds a copy, QString's copy-on-write gives the new
// text storage of its own.
class ProgressCell {
public:
    // The text to write: the cell's `current` text read as a number, plus
    // `bytes`. Throws Failure when the text is no number. The reference is
    // valid until the next call.
    const QString &add(const QString &current, qint64 bytes);

    // How many of the texts given to add() were read as numbers, not known:
    // one at the start of a body while the list hands back the very text
    // that was written, one for every chunk once anything copies it.
    int textsRead() const { return textsRead_; }

private:
    std::array<QString, 2> texts_;
    // The number each of texts_ reads, as plain digits; -1 for any other text.
    std::array<qint64, 2> values_{-1, -1};
    int last_ = -1;  // the one in texts_ written last, -1 until a number is known
    int textsRead_ = 0;
};
