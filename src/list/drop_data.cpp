#include "list/drop_data.h"

#include <QStringDecoder>
#include <QStringList>

namespace {
const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QString kUriList = QStringLiteral("text/uri-list");
const QString kMozUrl = QStringLiteral("text/x-moz-url");

// text/uri-list: one link a line, lines that begin with "#" are comments.
QStringList uriListLinks(const QByteArray &data)
{
    QStringList links;
    for (const QByteArray &line : data.split('\n')) {
        const QByteArray link = line.trimmed();
        if (!link.isEmpty() && !link.startsWith('#'))
            links << QString::fromUtf8(link);
    }
    return links;
}

// text/x-moz-url: each link on a line, followed by a line with its title.
// Firefox writes it in UTF-16 (in the machine's byte order), other programs
// in UTF-8; a NUL byte gives UTF-16 away, since a link holds none.
QStringList mozUrlLinks(const QByteArray &data)
{
    QString text;
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(data)) {
        text = QStringDecoder(*marked)(data);
    } else if (data.contains('\0')) {
        const bool bigEndian = data.startsWith('\0');
        text = QStringDecoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE)(data);
    } else {
        text = QString::fromUtf8(data);
    }
    text.remove(QChar(0));
    text.remove(QChar::ByteOrderMark);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList links;
    for (qsizetype i = 0; i < lines.size(); i += 2)
        if (const QString link = lines[i].trimmed(); !link.isEmpty())
            links << link;
    return links;
}
}

DropData::DropData(const QMimeData &mime)
{
    // QMimeData::hasText() and text() also answer with the links when there
    // is no text of its own; only a text the source offered counts here.
    const bool ownText = mime.hasFormat(kPlainText) || mime.hasFormat(kPlainTextUtf8);
    // Asked once: on X each question fetches the data from the source anew.
    if (ownText) {
        QString text = mime.text();
        if (!text.isEmpty()) {
            text_ = std::move(text);
            return;
        }
    }
    // The window system may offer a text/uri-list made of a text/x-moz-url,
    // titles and all: the latter is read where there is one.
    if (mime.hasFormat(kMozUrl))
        links_ = mozUrlLinks(mime.data(kMozUrl));
    if (links_.isEmpty() && mime.hasFormat(kUriList))
        links_ = uriListLinks(mime.data(kUriList));
    if (!links_.isEmpty())
        text_ = links_.join(QLatin1Char('\n'));
    else if (ownText)
        text_ = QString();  // an empty text is a text: it gives an empty row
}
