#pragma once

#include <QString>
#include <QtGlobal>

// The announced length of a response body from its header text: a whole
// number in the 64-bit range, or a Failure.
qint64 parseContentLength(const QString &text);

// The `Progress` cell's text read as a number, plus `bytes`, written back as
// a plain decimal whole number. Throws Failure when the text is no number.
QString addToProgress(const QString &progress, qint64 bytes);
