#include "base/german_format.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>

namespace {
const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

const QString kSeparator = QStringLiteral(" · ");

constexpr size_t kUnits = 6;  // bytes to petabytes

struct Scaled {
    QString number;
    size_t unit;  // 0 for bytes, 1 for kilo, ...
};

// A value in the largest decimal unit below 1000 of it, with one decimal
// below `oneDecimalBelow` of the unit (bytes have none). Rounded first, so
// that 999.96 kB becomes "1,0" MB, not "1.000,0" kB.
Scaled scaled(qint64 value, double oneDecimalBelow)
{
    if (value < 1000 && value > -1000)
        return {GermanFormat::count(value), 0};
    double amount = double(value);
    size_t unit = 0;
    for (;;) {
        amount /= 1000.0;
        ++unit;
        const int decimals = std::abs(amount) < oneDecimalBelow - 0.05 ? 1 : 0;
        const double factor = decimals ? 10.0 : 1.0;
        const double rounded = std::round(amount * factor) / factor;
        if (std::abs(rounded) < 1000.0 || unit + 1 == kUnits)
            return {german().toString(rounded, 'f', decimals), unit};
    }
}
}

namespace GermanFormat {
QString count(qint64 value)
{
    return german().toString(value);
}

QString bytes(qint64 value)
{
    static const std::array<QString, kUnits> units = {
        QStringLiteral("Byte"), QStringLiteral("kB"), QStringLiteral("MB"),
        QStringLiteral("GB"),   QStringLiteral("TB"), QStringLiteral("PB"),
    };
    const Scaled size = scaled(value, 100.0);
    return size.number + QLatin1Char(' ') + units[size.unit];
}

QString rate(qint64 bytesPerSecond)
{
    return bytes(bytesPerSecond) + QStringLiteral("/s");
}

QStringList rateForms(qint64 bytesPerSecond)
{
    static const std::array<QString, kUnits> letters = {
        QStringLiteral("B/s"), QStringLiteral("k/s"), QStringLiteral("M/s"),
        QStringLiteral("G/s"), QStringLiteral("T/s"), QStringLiteral("P/s"),
    };
    const Scaled speed = scaled(bytesPerSecond, 10.0);
    const QString &unit = letters[speed.unit];
    return {rate(bytesPerSecond), speed.number + QLatin1Char(' ') + unit, speed.number + unit};
}

QString percent(double share)
{
    const double clamped = std::clamp(share, 0.0, 1.0);
    // The small addend offsets binary rounding: 0.29 * 100 comes out just below 29 and would be
    // floored to 28.
    return count(qint64(std::floor(clamped * 100.0 + 1e-9))) + QStringLiteral(" %");
}

QString duration(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    // These are totals, not remainders, hence the % below: 3700 s is 61 minutes and 1 hour, shown
    // as "1 h 1 min".
    const qint64 minutes = seconds / 60, hours = seconds / 3600, days = seconds / 86400;
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (minutes < 10)
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds % 60);
    if (hours < 1)
        return QStringLiteral("%1 min").arg(minutes);
    if (days < 1)
        return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60);
    return QStringLiteral("%1 d %2 h").arg(count(days)).arg(hours % 24);
}

QString transferProgress(qint64 received, qint64 size, std::optional<qint64> bytesPerSecond, bool running)
{
    QString text = bytes(received);
    if (size > 0)
        text += QStringLiteral(" von ") + bytes(size) + QStringLiteral(" (")
            + percent(double(received) / double(size)) + QLatin1Char(')');
    if (!bytesPerSecond)
        return text;
    text += kSeparator + rate(*bytesPerSecond);
    if (running && size > received && *bytesPerSecond > 0) {
        const qint64 left = size - received;
        // Division rounding up: 100 bytes left at 30 per second give 129 / 30 = 4 s. The condition
        // above rules out a zero rate.
        text += kSeparator + QStringLiteral("noch etwa ")
            + duration((left + *bytesPerSecond - 1) / *bytesPerSecond);
    }
    return text;
}
}
