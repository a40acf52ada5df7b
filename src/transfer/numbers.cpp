#include "transfer/numbers.h"

#include "base/cell_numbers.h"
#include "base/failure.h"
#include "base/foreign_text.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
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

// Writes a whole number of at most 19 digits into `text`, without the
// locale machinery; `text` keeps its storage when it is its own and large
// enough.
void writeDecimal(QString &text, qint64 value)
{
    char digits[20];
    char *const end = std::to_chars(std::begin(digits), std::end(digits), quint64(value)).ptr;
    const qsizetype length = end - digits;
    text.resize(length);
    std::copy(std::begin(digits), end, reinterpret_cast<char16_t *>(text.data()));
}

QString decimalText(qint64 value)
{
    QString text;
    writeDecimal(text, value);
    return text;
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

const QString &ProgressCell::add(const QString &current, qint64 bytes)
{
    const bool unchanged = last_ >= 0 && current.constData() == texts_[size_t(last_)].constData()
        && current.size() == texts_[size_t(last_)].size();
    const int other = last_ == 0 ? 1 : 0;
    QString &next = texts_[size_t(other)];
    if (unchanged && value_ <= kPlainLimit && bytes >= 0) {
        value_ += bytes;
        writeDecimal(next, value_);
        last_ = other;
        return next;
    }
    next = addToProgress(current, bytes);
    const std::optional<qint64> value = plainDecimal(next);
    // A text that the quick reading does not know is parsed again next time.
    last_ = value ? other : -1;
    value_ = value.value_or(0);
    return next;
}
