#include "platform/curl/curl_response_head.h"

namespace {
QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}
}

void ResponseHead::begin(QByteArrayView statusLine)
{
    fields_.clear();
    status_ = 0;
    reason_.clear();
    // "HTTP/1.1 200 OK" or "HTTP/2 200": version, code, optional phrase.
    const QByteArrayView line = withoutLineEnd(statusLine);
    const qsizetype codeStart = line.indexOf(' ');
    if (codeStart < 0)
        return;
    const QByteArrayView rest = line.sliced(codeStart + 1);
    const qsizetype codeEnd = rest.indexOf(' ');
    const QByteArrayView code = codeEnd < 0 ? rest : rest.first(codeEnd);
    bool ok = false;
    const int status = code.toInt(&ok);
    status_ = ok ? status : 0;
    if (codeEnd >= 0)
        reason_ = rest.sliced(codeEnd + 1).trimmed().toByteArray();
}

void ResponseHead::addLine(QByteArrayView rawLine)
{
    const QByteArrayView line = withoutLineEnd(rawLine);
    if (line.isEmpty())
        return;
    if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
        // An old-style folded line continues the previous field's value.
        QByteArray &value = fields_.back().second;
        value = (value + ' ' + line.trimmed().toByteArray()).trimmed();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;  // not a field; nothing to look up later
    fields_.emplace_back(line.first(colon).trimmed().toByteArray(),
                         line.sliced(colon + 1).trimmed().toByteArray());
}

std::optional<QString> ResponseHead::field(const QString &name) const
{
    const QByteArray key = name.toLatin1();
    for (const auto &[fieldName, value] : fields_)
        if (fieldName.compare(key, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
    return std::nullopt;
}
