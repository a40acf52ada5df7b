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

// Whether the collator follows a language's rules (ICU) rather than
// comparing character by character (the C locale).
bool withLanguage()
{
    static const bool language = textCollator().locale().language() != QLocale::C;
    return language;
}

// Without a language the collator compares the texts unit by unit, each
// folded to one case (a character of two halves is folded whole, which
// changes only its second half). The same folding done once makes a key
// whose plain comparison gives that order; a text that folding leaves
// unchanged (most URLs) is shared with its cell, not copied.
QString foldedUnitByUnit(const QString &text)
{
    QString folded = text;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t unit = text[i].unicode();
        if (i > 0 && QChar::isLowSurrogate(unit) && text[i - 1].isHighSurrogate())
            unit = QChar::surrogateToUcs4(text[i - 1].unicode(), unit);
        char32_t fold = QChar::toCaseFolded(unit);
        if (QChar::requiresSurrogates(fold))
            fold = QChar::lowSurrogate(fold);
        if (fold != text[i].unicode())
            folded[i] = QChar(char16_t(fold));  // detaches from the cell at the first change only
    }
    return folded;
}
}

CellOrderKey cellOrderKey(const QString &text, int column)
{
    if (isNumeric(column))
        if (const std::optional<double> number = numberIn(text))
            return CellOrderKey::number(*number);
    // The collator puts the empty text first; its key might tie with a text
    // of characters it ignores, so the empty text stays a plain one.
    if (withLanguage() && !text.isEmpty())
        return CellOrderKey::collated(textCollator().sortKey(text));
    return CellOrderKey::plain(foldedUnitByUnit(text));
}

int compareCells(const QString &a, const QString &b, int column)
{
    return compare(cellOrderKey(a, column), cellOrderKey(b, column));
}
