#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <optional>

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
    static CellOrderKey plain(QString folded)
    {
        CellOrderKey key(Kind::Plain);
        key.text_ = std::move(folded);
        return key;
    }
    static CellOrderKey collated(QCollatorSortKey collated)
    {
        CellOrderKey key(Kind::Collated);
        key.collated_.emplace(std::move(collated));
        return key;
    }
    static CellOrderKey number(double value)
    {
        CellOrderKey key(Kind::Number);
        key.number_ = value;
        return key;
    }

    // Negative when a sorts before b, zero when they are equal.
    friend int compare(const CellOrderKey &a, const CellOrderKey &b)
    {
        if (a.kind_ != b.kind_)
            return a.kind_ < b.kind_ ? -1 : 1;
        switch (a.kind_) {
        case Kind::Plain:
            return a.text_.compare(b.text_, Qt::CaseSensitive);
        case Kind::Collated:
            return a.collated_->compare(*b.collated_);
        case Kind::Number:
            break;
        }
        return a.number_ < b.number_ ? -1 : (b.number_ < a.number_ ? 1 : 0);
    }

private:
    // In the order in which the kinds sort among themselves. (A plain struct
    // rather than a std::variant: GCC 12 takes a variant holding a QString
    // for possibly uninitialised in sanitizer builds.)
    enum class Kind : quint8 { Plain, Collated, Number };
    explicit CellOrderKey(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::Plain;
    QString text_;
    std::optional<QCollatorSortKey> collated_;
    double number_ = 0;
};

// How the list's rules make the key of a cell's text in a column; the list
// control is given one and orders its rows by the keys it makes.
using CellKeyMaker = CellOrderKey (*)(const QString &text, int column);
