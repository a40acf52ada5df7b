#include "base/foreign_text.h"

#include <QStringDecoder>

namespace {
constexpr char16_t kEscape = 0x1b;
constexpr char16_t kBell = 0x07;
constexpr char16_t kControlSequence = 0x9b;  // the one-character form of ESC "["
constexpr char16_t kOperatingSystemCommand = 0x9d;  // of ESC "]"
constexpr char16_t kStringTerminator = 0x9c;  // of ESC "\\"

bool within(QChar c, char16_t from, char16_t to)
{
    return c.unicode() >= from && c.unicode() <= to;
}

// Where a terminal's escape sequence that begins at `at` ends: a control
// sequence (ESC "[", parameters, one final character), an operating-system
// command (ESC "]", text, BEL or ESC "\\") or ESC and one character. Its
// remnants ("[31m") would mean nothing to a reader.
qsizetype escapeSequenceEnd(const QString &text, qsizetype at)
{
    qsizetype i = at + 1;
    const char16_t first = text.at(at).unicode();
    char16_t kind = first;
    if (first == kEscape && i < text.size()) {
        const QChar next = text.at(i++);
        kind = next == QLatin1Char('[') ? kControlSequence
             : next == QLatin1Char(']') ? kOperatingSystemCommand
                                        : 0;
        if (!kind)
            return within(next, 0x20, 0x7e) ? i : i - 1;
    }
    if (kind == kControlSequence) {
        while (i < text.size() && within(text.at(i), 0x20, 0x3f))
            ++i;
        return i < text.size() && within(text.at(i), 0x40, 0x7e) ? i + 1 : i;
    }
    if (kind == kOperatingSystemCommand) {
        while (i < text.size()) {
            const char16_t c = text.at(i).unicode();
            if (c == kBell || c == kStringTerminator)
                return i + 1;
            if (c == kEscape)
                return i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\\') ? i + 2 : i;
            ++i;
        }
    }
    return i;
}

// Keeps printable characters, whole surrogate pairs included.
QString printableOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == kEscape || c.unicode() == kControlSequence || c.unicode() == kOperatingSystemCommand) {
            i = escapeSequenceEnd(text, i) - 1;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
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
