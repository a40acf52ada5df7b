#include "list/row_order.h"

#include "base/cell_numbers.h"
#include "base/columns.h"

#include <QCollator>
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
    return textCollator().compare(a, b);
}
