/*
 * Builds German texts from raw numbers in layers: count() does the grouping, bytes(), percent()
 * and duration() add units, and transferProgress() joins their results into one line. All
 * localised numbers come from one fixed locale object, so the machine's settings have no
 * influence. Nothing else is kept between calls.
 */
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
}

namespace GermanFormat {
QString count(qint64 value)
{
    return german().toString(value);
}

QString bytes(qint64 value)
{
    static const std::array<QString, 6> units = {
        QStringLiteral("Byte"), QStringLiteral("kB"), QStringLiteral("MB"),
        QStringLiteral("GB"),   QStringLiteral("TB"), QStringLiteral("PB"),
    };
    if (value < 1000 && value > -1000)
        return count(value) + QLatin1Char(' ') + units[0];
    double scaled = double(value);
    size_t unit = 0;
    // Rounded first, so that 999.96 kB becomes "1,0 MB", not "1.000,0 kB".
    for (;;) {
        scaled /= 1000.0;
        ++unit;
        // The limit is 99.95 because that already rounds to 100.0: 99950 bytes give "100 kB", not
        // "100,0 kB".
        const int decimals = std::abs(scaled) < 99.95 ? 1 : 0;
        const double factor = decimals ? 10.0 : 1.0;
        const double rounded = std::round(scaled * factor) / factor;
        // The last unit is returned whatever its value, which keeps the index inside the array.
        if (std::abs(rounded) < 1000.0 || unit + 1 == units.size())
            return german().toString(rounded, 'f', decimals) + QLatin1Char(' ') + units[unit];
    }
}

QString rate(qint64 bytesPerSecond)
{
    return bytes(bytesPerSecond) + QStringLiteral("/s");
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
