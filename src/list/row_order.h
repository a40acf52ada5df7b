#pragma once

#include <QString>

// How the sorted list orders two cell texts of a column: text columns as
// people expect (ignoring case, by the locale's rules), number columns by
// value, with texts that are no number ("<unbekannt>", empty) first.
int compareCells(const QString &a, const QString &b, int column);
