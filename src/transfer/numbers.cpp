#include "transfer/numbers.h"

#include "platform/failure.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>

namespace {
// Digits only, the form the program itself writes; nullopt otherwise or when
// the value is too large for the fast path.
std::optional<qint64> plainDigits(const QString &text)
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
}

qint64 parseContentLength(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Failure(QStringLiteral("Ungültige Längenangabe „%1“").arg(text));
    return value;
}

QString addToProgress(const QString &progress, qint64 bytes)
{
    if (const std::optional<qint64> value = plainDigits(progress))
        return QString::number(*value + bytes);
    bool ok = false;
    const double value = QLocale::c().toDouble(progress.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        throw Failure(QStringLiteral("Der Fortschritt „%1“ ist keine Zahl").arg(progress));
    return QString::number(value + double(bytes), 'f', 0);
}
