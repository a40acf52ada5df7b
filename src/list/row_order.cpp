#include "list/row_order.h"

#include "base/cell_numbers.h"
#include "base/columns.h"

#include <QCollator>
#include <algorithm>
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

// Without a language (the C locale) the collator compares character by
// character, ignoring case, so a common beginning cannot decide the order
// and is skipped; list cells share long ones ("http://host/files/..."),
// over which that comparison is slow. With a language, rules such as
// numeric mode look across it, so there the whole texts are compared.
int compareTexts(const QString &a, const QString &b)
{
    static const bool byCharacter = textCollator().locale().language() == QLocale::C;
    if (!byCharacter)
        return textCollator().compare(a, b);
    const qsizetype shorter = std::min(a.size(), b.size());
    const QChar *x = a.constData(), *y = b.constData();
    qsizetype common = 0;
    while (common < shorter && x[common] == y[common])
        ++common;
    // A character made of two halves is compared whole.
    if (common > 0 && x[common - 1].isHighSurrogate())
        --common;
    return textCollator().compare(QStringView(a).sliced(common), QStringView(b).sliced(common));
}
}

int compareCells(const QString &a, const QString &b, int column)
{
    if (isNumeric(column)) {
        const std::optional<double> x = numberIn(a), y = numberIn(b);
        if (x && y)
            return *x < *y ? -1 : (*y < *x ? 1 : 0);
        if (x || y)
            return x ? 1 : -1;
        // Neither is a number: fall through to the text order.
    }
    return compareTexts(a, b);
}
