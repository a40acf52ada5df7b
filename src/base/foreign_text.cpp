/*
 * Both overloads meet in one path: bytes are decoded, unprintable characters become blanks, and
 * only then is the length cut.
 */
#include "base/foreign_text.h"

#include <QStringDecoder>

namespace {
// Keeps printable characters, whole surrogate pairs included.
QString printableOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t point = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isPrint(point))
                out.append(c).append(text.at(i + 1));
            else
                out.append(QLatin1Char(' '));
            ++i;
        } else {
            out.append(c.isPrint() ? c : QLatin1Char(' '));
        }
    }
    return out.simplified();
}
}

QString foreignText(const QString &text)
{
    QString shown = printableOnly(text);
    if (shown.size() > kMaxForeignLength) {
        // One unit is left for the ellipsis; if the 99th is the first half of a surrogate pair, 98
        // are kept so that no pair is split.
        qsizetype keep = kMaxForeignLength - 1;
        if (shown.at(keep - 1).isHighSurrogate())
            --keep;
        shown = shown.left(keep) + QChar(0x2026);
    }
    return shown;
}

QString foreignText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs on assignment to the QString, so hasError() counts only afterwards; one
    // invalid byte makes the whole text Latin-1.
    const QString text = utf8(bytes);
    return foreignText(utf8.hasError() ? QString::fromLatin1(bytes) : text);
}
