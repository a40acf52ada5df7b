#include "list/drop_data.h"

#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

namespace {
const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainTextUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QString kUriList = QStringLiteral("text/uri-list");
const QString kMozUrl = QStringLiteral("text/x-moz-url");

// A line of a URI list names a download only when it is a URI: a scheme and
// nothing a URI cannot hold (no blanks), and a place after "//" as every
// address of a file has (a title such as "Datei:Beispiel.jpg" is none).
bool isUri(const QString &line)
{
    const QUrl url(line, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty()
        && QStringView(line).mid(url.scheme().size()).startsWith(QLatin1String("://"));
}

// text/uri-list: one URI a line, lines that begin with "#" are comments.
// Qt's X11 side hands a text/x-moz-url in UTF-8 over as a URI list, titles
// and all: a title is no URI, and one that repeats its link adds nothing.
QStringList uriListLinks(const QByteArray &data)
{
    QStringList links;
    for (const QByteArray &line : data.split('\n')) {
        const QString link = QString::fromUtf8(line.trimmed());
        if (!link.startsWith(QLatin1Char('#')) && isUri(link) && !links.contains(link))
            links << link;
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

// The links a drag brings: a text/x-moz-url where there is one (it keeps
// link and title apart), else its URI list.
QStringList draggedLinks(const QMimeData &mime)
{
    QStringList links;
    if (mime.hasFormat(kMozUrl))
        links = mozUrlLinks(mime.data(kMozUrl));
    if (links.isEmpty() && mime.hasFormat(kUriList))
        links = uriListLinks(mime.data(kUriList));
    return links;
}

// The lines of a text that is nothing but the dragged links, one a line,
// as Qt programs offer it beside the links (in their readable form, "ä"
// where the URI list has "%C3%A4"); blank lines between and after them add
// nothing. Any other text gives none.
std::optional<QStringList> linesOfLinks(const QString &text, const QStringList &links)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    if (lines.size() != links.size())
        return std::nullopt;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line != links[i] && (line != line.trimmed() || QUrl(line) != QUrl(links[i])))
            return std::nullopt;
    }
    return lines;
}
}

DropData::DropData(const QMimeData &mime)
{
    // QMimeData::hasText() and text() also answer with the links when there
    // is no text of its own; only a text the source offered counts here.
    const bool ownText = mime.hasFormat(kPlainText) || mime.hasFormat(kPlainTextUtf8);
    const QStringList links = draggedLinks(mime);
    // Asked once: on X each question fetches the data from the source anew.
    if (ownText) {
        QString text = mime.text();
        if (!text.isEmpty()) {
            if (std::optional<QStringList> lines = linesOfLinks(text, links)) {
                links_ = std::move(*lines);
                text_ = links_.join(QLatin1Char('\n'));
            } else {
                text_ = std::move(text);  // more than its links: the text, whole
            }
            return;
        }
    }
    links_ = links;
    if (!links_.isEmpty())
        text_ = links_.join(QLatin1Char('\n'));
    else if (ownText)
        text_ = QString();  // an empty text is a text: it gives an empty row
}
