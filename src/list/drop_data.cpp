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

// text/x-moz-url: the link, a line break and the link's title. Firefox
// writes it in UTF-16 (in the machine's byte order), other programs in
// UTF-8; a NUL byte gives UTF-16 away, since a link holds none.
QString mozUrlLink(const QByteArray &data)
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
    QString link = text.section(QLatin1Char('\n'), 0, 0);
    link.remove(QChar(0));
    return link.trimmed();
}
}

DropData::DropData(const QMimeData &mime)
{
    // QMimeData::hasText() and text() also answer with the links when there
    // is no text of its own; only a text the source offered counts here.
    const bool ownText = mime.hasFormat(kPlainText) || mime.hasFormat(kPlainTextUtf8);
    if (ownText && !mime.text().isEmpty()) {
        text_ = mime.text();
        return;
    }
    QStringList links;
    if (mime.hasFormat(kUriList))
        links = uriListLinks(mime.data(kUriList));
    if (links.isEmpty() && mime.hasFormat(kMozUrl)) {
        const QString link = mozUrlLink(mime.data(kMozUrl));
        if (!link.isEmpty())
            links << link;
    }
    if (!links.isEmpty())
        text_ = links.join(QLatin1Char('\n'));
}
