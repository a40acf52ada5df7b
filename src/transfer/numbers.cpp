#include "transfer/numbers.h"

#include "base/cell_numbers.h"
#include "base/failure.h"
#include "base/foreign_text.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>


qint64 parseContentLength(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Failure(QStringLiteral("Ungültige Längenangabe „%1“").arg(foreignText(text)));
    return value;
}

QString addToProgress(const QString &progress, qint64 bytes)
{
    if (const std::optional<qint64> value = plainDecimal(progress))
        return QString::number(*value + bytes);
    bool ok = false;
    const double value = QLocale::c().toDouble(progress.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        throw Failure(QStringLiteral("Der Fortschritt „%1“ ist keine Zahl").arg(foreignText(progress)));
    return QString::number(value + double(bytes), 'f', 0);
}
