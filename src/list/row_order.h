#pragma once

#include "base/row_ordering.h"

#include <QString>

// How the sorted list orders two cell texts of a column: text columns as
// people expect (ignoring case, by the locale's rules), number columns by
// value, with texts that are no number ("<unbekannt>", empty) first.
//
// The key of a cell holds what the order needs of it, worked out once: the
// number of a number column, the collation key of a text, or in the C locale
// the text with its case folded. The list keeps one per row, since comparing
// a row with a dozen others while placing it would otherwise read each
// number and collate each text a dozen times.
CellOrderKey cellOrderKey(const QString &text, int column);

// The order of two cell texts: that of their keys.
int compareCells(const QString &a, const QString &b, int column);
