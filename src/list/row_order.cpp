#include "list/row_order.h"

#include "base/cell_numbers.h"
#include "base/columns.h"

#include <QCollator>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {
// Columns that hold numbers and sort by value.
bool isNumeric(int column)
{
    return column == ColSize || column == ColProgress || column == ColPriority || column == ColCPS;
}

std::optional<double> numberIn(const QString &text)
{
    if (const std::optional<qint64> value = plainDecimal(text))
        return double(*value);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

const QCollator &textCollator()
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// Whether the collator follows a language's rules (ICU) rather than
// comparing character by character (the C locale).
bool withLanguage()
{
    static const bool language = textCollator().locale().language() != QLocale::C;
    return language;
}

// Without a language (the C locale) the collator compares character by
// character, ignoring case, so a common beginning cannot decide the order
// and is skipped; list cells share long ones ("http://host/files/..."),
// over which that comparison is slow. With a language, rules such as
// numeric mode look across it, so there the whole texts are compared.
int compareTexts(const QString &a, const QString &b)
{
    if (withLanguage())
        return textCollator().compare(a, b);
    const qsizetype shorter = std::min(a.size(), b.size());
    const QChar *x = a.constData(), *y = b.constData();
    qsizetype common = 0;
    // Four characters at a time while they agree, then one at a time.
    for (std::uint64_t u, v; common + 4 <= shorter; common += 4) {
        std::memcpy(&u, x + common, sizeof u);
        std::memcpy(&v, y + common, sizeof v);
        if (u != v)
            break;
    }
    while (common < shorter && x[common] == y[common])
        ++common;
    // A character made of two halves is compared whole.
    if (common > 0 && x[common - 1].isHighSurrogate())
        --common;
    return textCollator().compare(QStringView(a).sliced(common), QStringView(b).sliced(common));
}
}

SortKey::SortKey(const QString &text, int column)
{
    if (isNumeric(column))
        number_ = numberIn(text);
    if (number_)
        return;  // a number needs no text
    // The collator puts the empty text first; its key might tie with a text
    // of characters it ignores.
    if (withLanguage() && !text.isEmpty())
        text_ = textCollator().sortKey(text);
    else
        text_ = text;
}

int compare(const SortKey &a, const SortKey &b)
{
    if (a.number_ && b.number_)
        return *a.number_ < *b.number_ ? -1 : (*b.number_ < *a.number_ ? 1 : 0);
    if (a.number_ || b.number_)
        return a.number_ ? 1 : -1;
    const auto *x = std::get_if<QCollatorSortKey>(&a.text_);
    const auto *y = std::get_if<QCollatorSortKey>(&b.text_);
    if (x && y)
        return x->compare(*y);
    if (x || y)
        return x ? 1 : -1;  // the other is the empty text
    return compareTexts(std::get<QString>(a.text_), std::get<QString>(b.text_));
}

int compareCells(const QString &a, const QString &b, int column)
{
    return compare(SortKey(a, column), SortKey(b, column));
}

RowOrdering sortKeyOrdering()
{
    return {
        [](const QString &text, int column) { return std::any(SortKey(text, column)); },
        [](const std::any &a, const std::any &b) {
            return compare(*std::any_cast<SortKey>(&a), *std::any_cast<SortKey>(&b));
        },
    };
}
