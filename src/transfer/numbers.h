#pragma once

#include <QString>
#include <QtGlobal>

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
class ProgressCell {
public:
    // The text to write: the cell's `current` text read as a number, plus
    // `bytes`. Throws Failure when the text is no number.
    QString add(const QString &current, qint64 bytes);

private:
    QString written_;  // null until a text whose number is known was written
    qint64 value_ = 0;
};
