#pragma once

#include "base/cell_numbers.h"
#include "base/columns.h"
#include "base/german_format.h"

#include <QString>

// A cell's text as the list shows and tells it: the `CPS` cell holds bytes
// per second as a plain number, for the program to read back and sort by,
// and is shown as a rate ("12,3 MB/s"). Every other text is shown as held.
inline QString cellInWords(int column, const QString &text)
{
    if (column == ColCPS)
        if (const std::optional<qint64> rate = plainDecimal(text))
            return GermanFormat::rate(*rate);
    return text;
}
