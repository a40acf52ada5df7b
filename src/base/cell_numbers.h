#pragma once

#include <QString>
#include <optional>

// The number in a cell that holds plain decimal digits, the form the program
// writes its numbers in; nullopt for any other text, or one too long for this
// quick reading. Sorting and counting bytes read cells all the time, and the
// general conversion goes through the locale machinery.
inline std::optional<qint64> plainDecimal(const QString &text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}
