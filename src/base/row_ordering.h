#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <variant>

// The place of one cell's text in the list's order, worked out once from the
// text (and again when the text changes), so that the list control can order
// its rows by comparing keys without knowing the rules. A key is a small
// value: the list keeps one per row, and comparing two reads no cell.
//
// Three kinds, which sort in this order among themselves:
// - a plain text, compared unit by unit; the list's rules hand it over with
//   its case already folded (the empty text is one);
// - a collated text: the collator's key of a text, in a language's order;
// - a number, compared by value.
class CellOrderKey {
public:
    CellOrderKey() = default;  // the empty text
    static CellOrderKey plain(QString folded) { return CellOrderKey(Key(std::in_place_index<0>, std::move(folded))); }
    static CellOrderKey collated(QCollatorSortKey key) { return CellOrderKey(Key(std::in_place_index<1>, std::move(key))); }
    static CellOrderKey number(double value) { return CellOrderKey(Key(std::in_place_index<2>, value)); }

    // Negative when a sorts before b, zero when they are equal.
    friend int compare(const CellOrderKey &a, const CellOrderKey &b)
    {
        if (a.key_.index() != b.key_.index())
            return a.key_.index() < b.key_.index() ? -1 : 1;
        if (const auto *x = std::get_if<QString>(&a.key_))
            return x->compare(std::get<QString>(b.key_), Qt::CaseSensitive);
        if (const auto *x = std::get_if<QCollatorSortKey>(&a.key_))
            return x->compare(std::get<QCollatorSortKey>(b.key_));
        const double x = std::get<double>(a.key_), y = std::get<double>(b.key_);
        return x < y ? -1 : (y < x ? 1 : 0);
    }

private:
    using Key = std::variant<QString, QCollatorSortKey, double>;
    explicit CellOrderKey(Key key) : key_(std::move(key)) {}

    Key key_;
};

// How the list's rules make the key of a cell's text in a column; the list
// control is given one and orders its rows by the keys it makes.
using CellKeyMaker = CellOrderKey (*)(const QString &text, int column);
