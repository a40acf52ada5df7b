#include "transfer/numbers.h"

#include "base/cell_numbers.h"
#include "base/failure.h"
#include "base/foreign_text.h"

#include <QLocale>
#include <cmath>
#include <iterator>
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

namespace {
// Beyond this the quick reading of plainDecimal gives up (more than 18
// digits), and so does the remembered number, so that both read alike.
constexpr qint64 kPlainLimit = 999'999'999'999'999'999;

// A whole number of at most 19 digits, without the locale machinery.
QString decimalText(qint64 value)
{
    char16_t digits[20];
    qsizetype first = std::size(digits);
    quint64 rest = quint64(value);
    do {
        digits[--first] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    return QString(reinterpret_cast<const QChar *>(digits + first), qsizetype(std::size(digits)) - first);
}
}

QString addToProgress(const QString &progress, qint64 bytes)
{
    if (const std::optional<qint64> value = plainDecimal(progress))
        return decimalText(*value + bytes);
    bool ok = false;
    const double value = QLocale::c().toDouble(progress.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        throw Failure(QStringLiteral("Der Fortschritt „%1“ ist keine Zahl").arg(foreignText(progress)));
    return QString::number(value + double(bytes), 'f', 0);
}

QString ProgressCell::add(const QString &current, qint64 bytes)
{
    const bool unchanged = !written_.isNull() && current.constData() == written_.constData()
        && current.size() == written_.size();
    if (unchanged && value_ <= kPlainLimit && bytes >= 0) {
        value_ += bytes;
        written_ = decimalText(value_);
        return written_;
    }
    const QString text = addToProgress(current, bytes);
    const std::optional<qint64> value = plainDecimal(text);
    // A text that the quick reading does not know is parsed again next time.
    written_ = value ? text : QString();
    value_ = value.value_or(0);
    return text;
}
