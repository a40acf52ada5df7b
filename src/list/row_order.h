#pragma once

#include "base/row_ordering.h"

#include <QCollatorSortKey>
#include <QString>
#include <optional>
#include <variant>

// How the sorted list orders two cell texts of a column: text columns as
// people expect (ignoring case, by the locale's rules), number columns by
// value, with texts that are no number ("<unbekannt>", empty) first.
//
// A SortKey holds what the order needs of one cell, worked out once: the
// number of a number column, the collation key of a text. The list keeps one
// per row, since comparing a row with a dozen others while placing it would
// otherwise read each number and collate each text a dozen times.
class SortKey {
public:
    SortKey(const QString &text, int column);

    // Negative when a sorts before b, zero when they are equal.
    friend int compare(const SortKey &a, const SortKey &b);

private:
    std::optional<double> number_;
    // With a language, the collator's key (key order is its compare order),
    // but not for the empty text, which comes first. In the C locale the
    // collator's key is case-sensitive unlike its compare, so the text is
    // kept (shared with the cell) and compared as text.
    std::variant<QString, QCollatorSortKey> text_;
};

// The order of two cell texts: that of their keys.
int compareCells(const QString &a, const QString &b, int column);

// The order above for the list control: a SortKey per row.
RowOrdering sortKeyOrdering();
