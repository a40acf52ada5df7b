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

// Adds `delta` (at least 0) to the decimal digits of `text`, in place: only
// the digits that change are written, a few for a chunk's worth. Gives false
// when the sum needs more digits than the text has; the text is then to be
// written anew.
bool addInPlace(QString &text, qint64 delta)
{
    char16_t *const first = reinterpret_cast<char16_t *>(text.data());  // storage of its own
    char16_t *digit = first + text.size();
    int carry = 0;
    while (delta > 0 || carry > 0) {
        if (digit == first)
            return false;
        --digit;
        const int sum = (*digit - u'0') + int(delta % 10) + carry;
        delta /= 10;
        carry = sum / 10;
        *digit = char16_t(u'0' + sum % 10);
    }
    return true;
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
    const size_t other = last_ == 0 ? 1 : 0;
    QString &next = texts_[other];
    if (unchanged && values_[size_t(last_)] <= kPlainLimit && bytes >= 0) {
        const qint64 value = values_[size_t(last_)] + bytes;
        // The text before last reads a smaller number as a rule: the digits
        // that the bytes since then change are all there is to write.
        const qint64 behind = values_[other];
        if (behind < 0 || behind > value || !addInPlace(next, value - behind))
            writeDecimal(next, value);
        values_[other] = value;
        last_ = int(other);
        return next;
    }
    ++textsRead_;
    next = addToProgress(current, bytes);
    const std::optional<qint64> value = plainDecimal(next);
    // A text that the quick reading does not know is parsed again next time.
    values_[other] = value.value_or(-1);
    last_ = value ? int(other) : -1;
    return next;
}
