#pragma once

#include <QByteArrayView>
#include <QString>

// Text that came from outside the program and is quoted in a status text: a
// server's reason phrase, header values, redirect targets, host names, file
// names derived from a URL. It is shown printable (a terminal's escape
// sequence such as ESC "[31m" is left out whole, other control characters
// become blanks, runs of blanks one) and cut to kMaxForeignLength characters, the
// last of them "…", so that a status text stays readable whatever was sent.
// Every status text that quotes such text passes it through here.
inline constexpr qsizetype kMaxForeignLength = 100;

QString foreignText(const QString &text);
// Bytes from the network: UTF-8, or else Latin-1 as older servers send.
QString foreignText(QByteArrayView bytes);
